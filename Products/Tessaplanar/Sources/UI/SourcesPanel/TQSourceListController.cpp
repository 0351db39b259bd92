/*
 * Keeps a list widget of two titled sections in step with an input source pool. User actions do
 * not edit the rows: loading, double-clicking and closing only call the pool, and
 * TQInputSourcePool_Update adds or removes rows when the pool notifies. The item delegate paints
 * the rows and turns a click on the close icon into CloseImageClicked. Init must run before the
 * insert and lookup methods, which use the form and the title rows without checking them.
 */
#include "UI/SourcesPanel/TQSourceListController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQInputSourcePool.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSource.h"
#include "LibBase/System/FileSystem/Path.h"

#include "LibBase/System/Debug/TQLog.h"
#include "UI/SourcesPanel/TQSourceList.h"
#include "ui_TQMainWindow.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStyle>

#include <memory>

namespace
{
constexpr int kKindRole = TQSourceItem::KindRole;

QFont rowFont()
{
    QFont font("Arial");
    font.setPixelSize(11);
    return font;
}
} // namespace

// A title carries source id 0 and kind 0. The kind, not the id, is what keeps it from being taken
// for a source. Without item flags it can be neither selected nor enabled.
TQSourceTitleItem::TQSourceTitleItem(const QIcon& icon, const QString& text, QListWidget* list, int type)
    : TQSourceItem(0, icon, text, list, type)
{
    setData(kKindRole, 0);
    setFlags(Qt::NoItemFlags);
    setBackground(QBrush(QColor(120, 120, 120)));
    setForeground(QBrush(Qt::white));
}

SourceListItemDelegate::SourceListItemDelegate(TQSourceListController* c, TQSourceList* l)
    : controller(c), list(l), closeIcon(":/bitmaps/Bin/bitmaps/Close-icon.png")
{
}

// Shared by paint and editorEvent, so the clickable area matches the drawn icon. QRect's bottom is
// top + height - 1, hence the + 1. A row at (0, 50), 200 wide and 30 high, has right 199 and h 30,
// which puts the button at (169, 57), 16 by 16.
QRect SourceListItemDelegate::CloseRect(const QRect& r)
{
    const int h = r.bottom() - r.top() + 1;
    return QRect(r.right() - 30, r.top() + h / 2 - 8, 16, 16);
}

// Titles are 50 high, other rows 30. A row whose kind is not set yet also measures as a title,
// because an invalid QVariant converts to 0.
QSize SourceListItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return QSize(100, index.data(kKindRole).toInt() == 0 ? 50 : 30);
}

void SourceListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QRect& r = option.rect;
    if (index.data(kKindRole).toInt() == 0)
    {
        painter->save();
        QFont font("Arial");
        font.setWeight(75);
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(QRect(QPoint(r.left() + 10, r.top() + 10), QPoint(r.right(), r.bottom() - 12)),
                          Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // The ordinary row goes first so that the icon lies on top of it. Only kind 1 rows get the
    // icon, the same condition editorEvent uses for clicks.
    QStyledItemDelegate::paint(painter, option, index);
    if ((option.state & QStyle::State_MouseOver) && index.data(kKindRole).toInt() == 1)
        closeIcon.paint(painter, CloseRect(r), Qt::AlignLeft | Qt::AlignVCenter);
}

bool SourceListItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                         const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((press || release) && index.data(kKindRole).toInt() == 1 &&
        CloseRect(option.rect).contains(static_cast<QMouseEvent*>(event)->pos()))
    {
        // The press is only consumed; the removal waits for the release. The pool's answer can
        // delete the row, so neither the item nor the index is used after this call.
        if (release && controller && list)
            controller->CloseImageClicked(true,
                                          static_cast<TQSourceItem*>(list->GetItemFromModelIndex(index)));
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// The pool must still be alive here if one was given to Init. A Qt view does not own its item
// delegate, so the list is told to let go of it before it is deleted. Without Init all the
// pointers are null and nothing happens.
TQSourceListController::~TQSourceListController()
{
    if (pool)
        UnregisterCallback(pool->notifier);
    if (form && form->sourceList && form->sourceList->itemDelegate() == delegate)
        form->sourceList->setItemDelegate(nullptr);
    delete delegate;
}

// Meant to run once, as it allocates the delegate and makes the connections. The pool may be null:
// the list then shows just the two titles, and the click handlers do nothing with the pool.
void TQSourceListController::Init(Ui::TQMainWindow* f, TQ::TQOutputManager* manager, TQ::TQInputSourcePool* p)
{
    form = f;
    outputManager = manager;
    pool = p;
    TQSourceList* list = form->sourceList;
    list->setAttribute(Qt::WidgetAttribute(88), false);
    delegate = new SourceListItemDelegate(this, list);
    list->setItemDelegate(delegate);
    list->clear();
    // Passing the list to the constructor appends the item, giving Images row 0 and Applications
    // row 1. Both must exist before any source is inserted, because new rows are placed relative
    // to them.
    imagesTitle = new TQSourceTitleItem(QIcon(), "Images", list, 0);
    applicationsTitle = new TQSourceTitleItem(QIcon(), "Applications", list, 0);
    // Registered before the pictures below are loaded, so that their rows can come from the pool's
    // notifications.
    if (pool)
        RegisterCallback(pool->notifier, &TQSourceListController::TQInputSourcePool_Update);
    // With this as context object, Qt drops the connection when the controller is destroyed, so
    // the lambda cannot run on a dead one.
    QObject::connect(form->addSourceButton, &QPushButton::clicked, this, [this] { LoadSourceClicked(); });
    form->addSourceButton->style()->polish(form->addSourceButton);
    QObject::connect(list, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem* item) { ItemDoubleClicked(item); });
    if (!pool)
        return;
    for (const wchar_t* picture :
         {L":/data/Test Image.png", L":/data/Test Card 16x9.png", L":/data/Test Card 16x10.png",
          L":/data/Test Card 4x3.png", L":/data/Blank.png"})
        pool->LoadSourceImage(picture);
    // Sources that were in the pool before the registration above are not announced to this
    // controller, so those of these two kinds are inserted directly.
    for (const auto& [id, source] : pool->GetSources())
        if (source->GetKind() == 2 || source->GetKind() == TQ::ESOURCE_TYPE_HALCYONDECK)
            InsertExternalSourceItem(static_cast<unsigned int>(id),
                                     QString::fromStdWString(source->GetPath().GetName()));
}

void TQSourceListController::ReadSettings(QSettings* settings)
{
    // Holds the fallback settings object until the function returns; settings points into it when
    // the caller passed null.
    std::unique_ptr<QSettings> own;
    if (!settings)
        settings = (own = std::make_unique<QSettings>()).get();
    addSourceFolder = settings->value("AddSourcePath", QString()).toString();
}

void TQSourceListController::WriteSettings(QSettings* settings)
{
    std::unique_ptr<QSettings> own;
    if (!settings)
        settings = (own = std::make_unique<QSettings>()).get();
    settings->setValue("AddSourcePath", addSourceFolder);
}

// The box is modal, so this returns only after the user closes it, unless a test collects the
// texts.
void TQSourceListController::message(const QString& text)
{
    if (messagesForTest)
        messagesForTest->push_back(text);
    else
        QMessageBox(QMessageBox::NoIcon, QString(), text).exec();
}

void TQSourceListController::LoadSourceClicked()
{
    QStringList files = chosenFilesForTest;
    if (files.isEmpty())
        files = QFileDialog::getOpenFileNames(nullptr, QObject::tr("Open Image"), addSourceFolder,
                                              QObject::tr("Image Files (*.png *.bmp)"));
    if (files.isEmpty() || !pool)
        return;
    // Keeps the slash: "/a/b/c.png" gives "/a/b/". The folder is taken from the first file and
    // remembered even if loading then fails.
    addSourceFolder = files.front().left(files.front().lastIndexOf('/') + 1);
    // Each file that loads is selected in turn, so the last one loaded ends up current. A failure
    // is reported by file name and does not stop the rest.
    for (const QString& file : files)
    {
        if (TQ::TQSource* source = pool->LoadSourceImage(file.toStdWString()))
            pool->SelectSource(source->GetId());
        else
            message(QString("The file %1 could not be loaded").arg(file.mid(file.lastIndexOf('/') + 1)));
    }
}

void TQSourceListController::ItemDoubleClicked(QListWidgetItem* item)
{
    auto* row = dynamic_cast<TQSourceItem*>(item);
    // Titles are passed over because their id 0 stands for no source.
    if (row && pool && row->data(kKindRole).toInt() != 0)
        pool->SelectSource(row->sourceId);
}

// The row itself stays until the pool reports Type_Removed.
void TQSourceListController::CloseImageClicked(bool, TQSourceItem* item)
{
    if (item && pool)
        pool->RemoveSource(item->sourceId);
}

// The constructor appends the row at the end, and MoveItemsDown then puts it right under the
// title, so the newest image comes first: Images, a, Applications becomes Images, b, a,
// Applications.
void TQSourceListController::InsertImageSourceItem(unsigned int id, const QString& name)
{
    auto* item = new TQSourceImageItem(id, QIcon(), name, form->sourceList, 0);
    item->setData(Qt::FontRole, rowFont());
    MoveItemsDown(form->sourceList->row(imagesTitle) + 1);
}

void TQSourceListController::InsertExternalSourceItem(unsigned int id, const QString& name)
{
    if (!pool)
        return;
    // Looked up by name first, with the id as fallback. A source found by neither, or not listed,
    // gets no row. The row's text comes from the source's own path, not from the name passed in.
    TQ::TQSource* source = pool->GetSource(TQ::Path(name.toStdWString()));
    if (!source)
        source = pool->GetSourceById(id);
    if (!source || !source->IsListed())
        return;
    auto* item = new TQSourceExternalApplicationItem(
        id, QIcon(), QString::fromStdWString(source->GetPath().GetName()), form->sourceList, 0);
    item->setData(Qt::FontRole, rowFont());
    MoveItemsDown(form->sourceList->row(applicationsTitle) + 1);
}

TQSourceItem* TQSourceListController::GetSourceItem(unsigned long id) const
{
    for (int i = 0; i < form->sourceList->count(); ++i)
    {
        // The unchecked cast relies on every row of this list being a TQSourceItem, so rows of
        // another type must not be added.
        auto* row = static_cast<TQSourceItem*>(form->sourceList->item(i));
        if (row->data(kKindRole).toInt() != 0 && row->sourceId == id)
            return row;
    }
    return nullptr;
}

void TQSourceListController::MoveItemsDown(int row)
{
    QListWidget* list = form->sourceList;
    // takeItem hands the row over without deleting it, and insertItem gives it back to the list.
    // The list must not be empty.
    QListWidgetItem* last = list->takeItem(list->count() - 1);
    list->insertItem(row, last);
    list->setCurrentRow(list->count() - 2);
}

void TQSourceListController::TQInputSourcePool_Update(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQSourcePool::SourceManagementNotifier::Data*>(data);
    if (!d || !form)
        return;
    using Type = TQ::TQSourcePool::SourceManagementNotifier;
    switch (d->type)
    {
    case Type::Type_OtherAdded:
    case Type::Type_StreamAdded:
        InsertExternalSourceItem(d->sourceId, QString::fromStdWString(d->name));
        break;
    case Type::Type_ImageAdded:
        InsertImageSourceItem(d->sourceId, QString::fromStdWString(d->name));
        break;
    case Type::Type_Removed:
        // takeItem only detaches the row, so it has to be deleted here. An id without a row, such
        // as a source that was not listed, is ignored.
        if (TQSourceItem* row = GetSourceItem(d->sourceId))
            delete form->sourceList->takeItem(form->sourceList->row(row));
        break;
    case Type::Type_ConnectionState:
        if (d->state != 2)
            break;
        if (d->error == 3)
            TQ::TQLog::UserLog("TQSourceListController", __LINE__, L"%ls",
                               L"Texlink: Server is on another GPU!");
        else if (d->error == 1)
        {
            message("Texlink: Server is full!");
            TQ::TQLog::UserLog("TQSourceListController", __LINE__, L"%ls", L"Texlink: Server if full!");
        }
        break;
    default:
        break;
    }
}
