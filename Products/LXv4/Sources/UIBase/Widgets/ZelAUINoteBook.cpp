#include "UIBase/Widgets/ZelAUINoteBook.h"

#include "UIBase/Widgets/ZelDefaultDockArt.h"
#include "UIBase/Widgets/ZelLXSimpleTabArt.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelAUINoteBook, wxAuiNotebook);

// clang-format off
wxBEGIN_EVENT_TABLE(ZelAUINoteBook, wxAuiNotebook)
    EVT_ERASE_BACKGROUND(ZelAUINoteBook::OnEraseBackground)
wxEND_EVENT_TABLE()
    // clang-format on

    // Keeps the sizes and paints of a frozen notebook from the layout manager: the last size is handed
    // on at the last thaw, and a paint only marks a refresh for it.
    class NoteBookFreezeInterceptor : public wxEvtHandler
{
public:
    explicit NoteBookFreezeInterceptor(ZelAUINoteBook& book) : book_(book)
    {
        Bind(wxEVT_SIZE, &NoteBookFreezeInterceptor::onSize, this);
        Bind(wxEVT_PAINT, &NoteBookFreezeInterceptor::onPaint, this);
    }

private:
    void onSize(wxSizeEvent& event)
    {
        if (!book_.IsFrozen())
        {
            event.Skip();
            return;
        }
        book_.deferredSize_ = std::make_unique<wxSizeEvent>(event);
    }
    void onPaint(wxPaintEvent& event)
    {
        if (!book_.IsFrozen())
        {
            event.Skip();
            return;
        }
        // The toolkit does not paint frozen windows; a paint that still comes is drawn at the thaw.
        book_.refreshPending_ = true;
    }

    ZelAUINoteBook& book_;
};

ZelAUINoteBook::ZelAUINoteBook()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

ZelAUINoteBook::ZelAUINoteBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style)
    : wxAuiNotebook(parent, id, position, size, style)
{
    interceptEvents();
}

void ZelAUINoteBook::interceptEvents()
{
    if (interceptor_ || !GetHandle())
        return;
    interceptor_ = new NoteBookFreezeInterceptor(*this);
    PushEventHandler(interceptor_);
}

ZelAUINoteBook::~ZelAUINoteBook()
{
    if (interceptor_)
    {
        RemoveEventHandler(interceptor_);
        delete interceptor_;
    }
}

void ZelAUINoteBook::SetZelStyle(NoteBookStyle style, bool drawTabs)
{
    interceptEvents();
    style_ = style;
    SetUniformBitmapSize(wxDefaultSize);
    SetArtProvider(new ZelLXSimpleTabArt(style, drawTabs));
    m_mgr.SetArtProvider(new ZelDefaultDockArt(style));
}

int ZelAUINoteBook::SetSelection(size_t page)
{
    // The notebook's own handlers are skipped while the toolkit sends its page-change events.
    SetEvtHandlerEnabled(false);
    const int result = wxAuiNotebook::SetSelection(page);
    SetEvtHandlerEnabled(true);
    return result;
}

void ZelAUINoteBook::Freeze()
{
    ++freezeCount_;
    wxAuiNotebook::Freeze();
}

void ZelAUINoteBook::Thaw()
{
    if (freezeCount_ == 0)
        return;
    --freezeCount_;
    wxAuiNotebook::Thaw();
    if (freezeCount_ != 0)
        return;
    if (deferredSize_)
    {
        std::unique_ptr<wxSizeEvent> size = std::move(deferredSize_);
        GetEventHandler()->ProcessEvent(*size);
    }
    if (refreshPending_)
    {
        refreshPending_ = false;
        Refresh(false);
    }
}
