#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QIcon>
#include <QListWidgetItem>
#include <QObject>
#include <QStringList>
#include <QStyledItemDelegate>

class QSettings;
class TQSourceList;
class TQSourceListController;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQInputSourcePool;
class TQOutputManager;
} // namespace TQ

// A row of the sources panel; its kind under role 1256 (0 title, 1 image, 2 other application).
class TQSourceItem : public QListWidgetItem
{
public:
    static constexpr int KindRole = 1256;
    TQSourceItem(unsigned int id, const QIcon& icon, const QString& text, QListWidget* list, int type)
        : QListWidgetItem(icon, text, list, type), sourceId(id)
    {
    }
    unsigned int sourceId;
};

class TQSourceTitleItem : public TQSourceItem
{
public:
    TQSourceTitleItem(const QIcon& icon, const QString& text, QListWidget* list, int type);
};

class TQSourceImageItem : public TQSourceItem
{
public:
    TQSourceImageItem(unsigned int id, const QIcon& icon, const QString& text, QListWidget* list, int type)
        : TQSourceItem(id, icon, text, list, type)
    {
        setData(KindRole, 1);
    }
};

class TQSourceExternalApplicationItem : public TQSourceItem
{
public:
    TQSourceExternalApplicationItem(unsigned int id, const QIcon& icon, const QString& text,
                                    QListWidget* list, int type)
        : TQSourceItem(id, icon, text, list, type)
    {
        setData(KindRole, 2);
    }
};

// Paints the rows (titles in bold, a close button on hovered image rows) and takes clicks on that
// button.
class SourceListItemDelegate : public QStyledItemDelegate
{
public:
    SourceListItemDelegate(TQSourceListController* controller, TQSourceList* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The close button of a row rectangle.
    static QRect CloseRect(const QRect& row);

private:
    TQSourceListController* controller;
    TQSourceList* list;
    QIcon closeIcon;
};

// The sources panel: the images and other applications' pictures of the input source pool, in
// answer to the pool's notifications; a double-click makes a source current, "addSourceButton"
// loads images, an image row's close button removes it.
class TQSourceListController : public QObject, public TQ::T_CallbackObserver<TQSourceListController>
{
public:
    TQSourceListController() = default;
    ~TQSourceListController() override;

    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager, TQ::TQInputSourcePool* pool);
    void ReadSettings(QSettings* settings);
    void WriteSettings(QSettings* settings);

    void LoadSourceClicked();
    void ItemDoubleClicked(QListWidgetItem* item);
    void CloseImageClicked(bool, TQSourceItem* item);
    void InsertImageSourceItem(unsigned int id, const QString& name);
    void InsertExternalSourceItem(unsigned int id, const QString& name);
    TQSourceItem* GetSourceItem(unsigned long id) const;
    void MoveItemsDown(int row);
    void TQInputSourcePool_Update(TQ::Observable&, TQ::ObservableData* data);

    const QString& GetAddSourceFolder() const { return addSourceFolder; }
    // The open dialog's answer in tests; empty runs the dialog.
    void SetChosenFilesForTest(const QStringList& files) { chosenFilesForTest = files; }
    // Message boxes shown, in tests: set to collect their texts instead of showing them.
    void SetMessagesForTest(QStringList* messages) { messagesForTest = messages; }

private:
    void message(const QString& text);

    Ui::TQMainWindow* form = nullptr;
    SourceListItemDelegate* delegate = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    TQ::TQInputSourcePool* pool = nullptr;
    QString addSourceFolder;
    QListWidgetItem* applicationsTitle = nullptr;
    QListWidgetItem* imagesTitle = nullptr;
    QStringList chosenFilesForTest;
    QStringList* messagesForTest = nullptr;
};
