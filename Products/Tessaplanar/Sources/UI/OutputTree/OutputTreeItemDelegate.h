#pragma once

#include <QIcon>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

class TQOutputTree;

// Draws every row of the output tree (names, GPU names, state colours, the small picture buttons)
// and turns clicks on the buttons into the tree's button handlers. Only surface rows are renamed
// in place.
class OutputTreeItemDelegate : public QStyledItemDelegate
{
public:
    static constexpr int kMaxNameLength = 25;
    static constexpr int kMaxEditLength = 127;

    explicit OutputTreeItemDelegate(TQOutputTree* tree);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The name as drawn: at most 25 characters, else its first 25 and " ...".
    static QString ShownName(const QString& name);
    // The hit areas of a row rectangle.
    QRect ActivateRect(const QRect& row) const { return activateRect.translated(row.topLeft()); }
    QRect EyeRect(const QRect& row) const { return eyeRect.translated(row.topLeft()); }
    QRect LockRect(const QRect& row) const { return lockRect.translated(row.topLeft()); }
    QRect CloseRect(const QRect& row) const { return rightButton(row, closeButtonOffset); }
    QRect AddTriangleRect(const QRect& row) const { return rightButton(row, addTriangleOffset); }
    QRect AddRectangleRect(const QRect& row) const { return rightButton(row, addRectangleOffset); }

    static bool GetCloseState(const QModelIndex& index);
    static bool GetConnectionState(const QModelIndex& index);
    static bool GetEyeState(const QModelIndex& index);
    static bool GetLockState(const QModelIndex& index);

private:
    QRect rightButton(const QRect& row, int offset) const;

    QIcon eyeIcon, lockIcon, closeIcon, ejectIcon, addRectangleIcon, addTriangleIcon, activateIcon;
    QRect activateRect{5, 11, 16, 17};
    QRect eyeRect{5, 11, 16, 16};
    QRect lockRect{22, 11, 16, 16};
    int closeButtonOffset = 30;
    int addTriangleOffset = 30;
    int addRectangleOffset = 50;
    QSize buttonSize{16, 16};
    QSize activateSize{16, 17};
    QRect gpuNameRect{15, 11, 30, 16};
    TQOutputTree* tree;
};
