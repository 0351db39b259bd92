/*
 * Connects the bank strip's widgets and their control nodes to the active bank, which
 * ApplicationHost holds and this panel does not copy. Init finds the child widgets by resource id,
 * so they must exist before it runs; it gives each its control path and observes the nodes. Widget
 * events reach the handlers directly, while node changes pass through ObserverUpdate, which queues
 * a ZEL_EVENT for the same handlers. Both ways end in setActiveBank, which stores the bank and
 * brings the slider into line.
 */
#include "UIBase/BankViews/BankMappingPanel.h"

#include <cmath>
#include <string>

#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/MappingTarget.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"

wxDEFINE_EVENT(ZEL_EVENT_NEXTBANK, wxCommandEvent);
wxDEFINE_EVENT(ZEL_EVENT_PREVBANK, wxCommandEvent);
wxDEFINE_EVENT(ZEL_EVENT_SWITCHBANK, wxCommandEvent);
wxDEFINE_EVENT(ZEL_EVENT_SETBANK, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(BankMappingPanel, ZelPanel);

wxBEGIN_EVENT_TABLE(BankMappingPanel, ZelPanel)
    EVT_COMMAND(wxID_ANY, ZEL_EVENT_NEXTBANK, BankMappingPanel::onNextBank)
        EVT_COMMAND(wxID_ANY, ZEL_EVENT_PREVBANK, BankMappingPanel::onPreviousBank)
            EVT_COMMAND(wxID_ANY, ZEL_EVENT_SWITCHBANK, BankMappingPanel::onSelectSlider)
                EVT_COMMAND(wxID_ANY, ZEL_EVENT_SETBANK, BankMappingPanel::onSelectBankButton)
                    wxEND_EVENT_TABLE()

                        namespace
{
    constexpr int kSelectRegion = 140;
    constexpr int kPreviousRegion = 141;
    constexpr int kNextRegion = 142;
    // Shared by all the bank buttons, so the region does not tell one bank from another.
    constexpr int kBankRegion = 143;
    constexpr int kCellPreviewRegion = 144;
    const Path kButtonFolder(L"bitmap:buttons/", false);
} // namespace

BankMappingPanel::BankMappingPanel() = default;

// The nodes hold a reference to this panel as observer; without the removal they would notify a
// destroyed object.
BankMappingPanel::~BankMappingPanel()
{
    for (AssignableControlNode* node : {selectNode_, previousNode_, nextNode_})
        if (node)
            node->RemoveObserver(*this);
    for (AssignableControlNode* node : bankNodes_)
        if (node)
            node->RemoveObserver(*this);
}

// Bank 31 goes on to 0, and so does anything above it.
int BankMappingPanel::NextBankIndex(int active)
{
    return active >= kBankCount - 1 ? 0 : active + 1;
}

// Bank 0 goes back to 31.
int BankMappingPanel::PreviousBankIndex(int active)
{
    return active <= 0 ? kBankCount - 1 : active - 1;
}

// The first test is written as a negation so that NaN, which fails every comparison, also becomes
// 0.
int BankMappingPanel::SliderBankIndex(float value)
{
    // Controllers and files can hand anything: the bank stays within the set.
    if (!(value > 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    // For 0.5: 15.5 + 1.5 = 17, less 1 gives bank 16. For 1.0: floor(32.5) - 1 = 31, the last
    // bank.
    return static_cast<int>(std::floor(value * (kBankCount - 1) + 1.5f)) - 1;
}

// The inverse of SliderBankIndex: bank 16 gives 16 / 31 = 0.516, which rounds back to 16.
float BankMappingPanel::SliderValueOfBank(int index)
{
    return static_cast<float>(index) / static_cast<float>(kBankCount - 1);
}

// A null node is passed over, so a path without a node leaves its widget working with the mouse
// alone.
void BankMappingPanel::observe(AssignableControlNode* node)
{
    if (node)
        node->AddObserver(*this);
}

// Sets up one push button and returns it, or null when the id is missing or belongs to another
// kind of window. In that case node is left untouched, so a bank node is only ever set together
// with its button. A null node argument means that the path is assigned but not observed.
RUDToggleButton* BankMappingPanel::prepareButton(const wchar_t* id, const wchar_t* skin, int region,
                                                 const std::wstring& path, AssignableControlNode** node)
{
    auto* button = dynamic_cast<RUDToggleButton*>(FindWindow(wxXmlResource::GetXRCID(id)));
    if (!button)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the bank strip has no button \"%ls\"", id);
        return nullptr;
    }
    button->Init(kButtonFolder, skin, region);
    button->SetParentBackBuffer(this);
    button->SetButtonMode(true);
    button->SetMappingTarget(MappingTarget::ForControlPath(path));
    if (node)
    {
        *node = ControlRoom::Instance()->GetControlNode(path);
        observe(*node);
    }
    return button;
}

void BankMappingPanel::Init(int bankSetType)
{
    type_ = bankSetType;
    // The type picks both the resource ids and the control paths; any type other than 1 gets the
    // matrix names.
    const std::wstring kind = type_ == 1 ? L"KEYBOARD" : L"MATRIX";
    const std::wstring root = type_ == 1 ? L"/keyboardbank/" : L"/matrixbank/";

    slider_ = dynamic_cast<ZelHSlider*>(
        FindWindow(wxXmlResource::GetXRCID((L"ID_" + kind + L"_BANK_SELECT").c_str())));
    if (slider_)
    {
        slider_->Init(L"on-centre.png", L"on-cote-gauche.png", L"on-cote-droit.png", L"on-slider.png",
                      nullptr, L"off-centre.png", L"off-cote-gauche.png", L"off-cote-droit.png",
                      L"off-slider.png", kSelectRegion);
        slider_->SetParentBackBuffer(this);
        // The kit's slider announces its moves as thumb tracks.
        slider_->Bind(
            wxEVT_SCROLL_THUMBTRACK,
            static_cast<void (BankMappingPanel::*)(wxScrollEvent&)>(&BankMappingPanel::onSelectSlider), this);
        // onSelectSlider has two overloads, so the cast is needed to tell Bind which one is meant.
        slider_->Bind(
            wxEVT_SCROLL_CHANGED,
            static_cast<void (BankMappingPanel::*)(wxScrollEvent&)>(&BankMappingPanel::onSelectSlider), this);
        slider_->SetMappingTarget(MappingTarget::ForControlPath(root + L"SELECT"));
        selectNode_ = ControlRoom::Instance()->GetControlNode(root + L"SELECT");
        observe(selectNode_);
    }
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the bank strip has no select slider");

    previous_ = prepareButton((L"ID_" + kind + L"_BANK_PREVIOUS").c_str(), L"previous", kPreviousRegion,
                              root + L"PREVIOUS", &previousNode_);
    if (previous_)
        previous_->Bind(wxEVT_TOGGLEBUTTON, &BankMappingPanel::onPreviousBank, this);
    next_ = prepareButton((L"ID_" + kind + L"_BANK_NEXT").c_str(), L"next", kNextRegion, root + L"NEXT",
                          &nextNode_);
    if (next_)
        next_->Bind(wxEVT_TOGGLEBUTTON, &BankMappingPanel::onNextBank, this);
    // The cell-preview button is the learning target of its path only: its click does nothing.
    cellPreview_ = prepareButton((L"ID_" + kind + L"_CELL_EDIT_PREVIEW_BUTTON").c_str(), L"cell-preview",
                                 kCellPreviewRegion, root + L"PREVIEWCELL", nullptr);
    if (cellPreview_)
        cellPreview_->Bind(wxEVT_TOGGLEBUTTON, &BankMappingPanel::onEditAndPreviewCell, this);
    // Ids and paths count from 1, the arrays from 0: on the keyboard strip n = 5 means
    // ID_KEYBOARD_BANK_5, picture "bank-5" and path /keyboardbank/5/SELECT, stored at index 4.
    for (int n = 1; n <= kBankCount; ++n)
    {
        const std::wstring number = std::to_wstring(n);
        banks_[n - 1] =
            prepareButton((L"ID_" + kind + L"_BANK_" + number).c_str(), (L"bank-" + number).c_str(),
                          kBankRegion, root + number + L"/SELECT", &bankNodes_[n - 1]);
        if (banks_[n - 1])
            banks_[n - 1]->Bind(wxEVT_TOGGLEBUTTON, &BankMappingPanel::onSelectBankButton, this);
    }
    updateContent();
    ZelPanel::Init();
    Layout();
}

// The callers here take a negative result as no active bank and then do nothing.
int BankMappingPanel::activeBank() const
{
    return ApplicationHost::Get().GetActiveBank(type_);
}

void BankMappingPanel::setActiveBank(int index)
{
    ApplicationHost::Get().SetActiveBank(type_, index);
    updateContent();
}

void BankMappingPanel::updateContent()
{
    const int active = activeBank();
    // Banks changed by a button or a node move the slider here too, so it follows whichever
    // control was used.
    if (active >= 0 && slider_)
        slider_->SetValue(SliderValueOfBank(active), true);
}

void BankMappingPanel::onNextBank(wxCommandEvent& event)
{
    // Queued from a node, the event carries no release; from the button, only the press acts.
    if (event.GetEventType() == wxEVT_TOGGLEBUTTON && !IsPress(event))
        return;
    const int active = activeBank();
    if (active >= 0)
        setActiveBank(NextBankIndex(active));
}

// The release of the button also arrives as a toggle event; without the press test one click would
// step back twice.
void BankMappingPanel::onPreviousBank(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_TOGGLEBUTTON && !IsPress(event))
        return;
    const int active = activeBank();
    if (active >= 0)
        setActiveBank(PreviousBankIndex(active));
}

// Reads the position from the slider itself, not from the event, so both bound scroll events can
// share this handler.
void BankMappingPanel::onSelectSlider(wxScrollEvent&)
{
    if (slider_)
        setActiveBank(SliderBankIndex(slider_->GetValue()));
}

void BankMappingPanel::onSelectSlider(wxCommandEvent& event)
{
    // Undoes the scaling of ObserverUpdate. The truncation there is harmless to the choice of a
    // bank's own value: bank 16 travels as 5161, and 0.5161 x 31 = 15.999 still rounds to 16.
    setActiveBank(SliderBankIndex(static_cast<float>(event.GetInt()) / 10000.0f));
}

void BankMappingPanel::onSelectBankButton(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_TOGGLEBUTTON && !IsPress(event))
        return;
    // The bank is found by comparing the event's source object, which a queued event also sets to
    // the button. An event from any other object changes nothing.
    for (int i = 0; i < kBankCount; ++i)
        if (banks_[i] && event.GetEventObject() == banks_[i])
        {
            setActiveBank(i);
            return;
        }
}

void BankMappingPanel::onEditAndPreviewCell(wxCommandEvent&) {}

// Runs inside a node's notification, so it changes no bank itself and only queues an event for
// later delivery.
void BankMappingPanel::ObserverUpdate(Observable& observable, ObservableData*)
{
    auto queue = [this](const wxEventType& type, int value, wxObject* object)
    {
        auto* event = new wxCommandEvent(type, GetId());
        event->SetInt(value);
        event->SetEventObject(object);
        // QueueEvent takes ownership and deletes the event after delivery, which is why it is
        // created with new.
        QueueEvent(event);
    };
    // The cast to Observable makes both sides point to the same base part of the object, so equal
    // addresses mean the same node.
    if (selectNode_ && &observable == static_cast<Observable*>(selectNode_))
    {
        // A command event carries an integer, so the value is sent in ten-thousandths: 0.5 travels
        // as 5000.
        queue(ZEL_EVENT_SWITCHBANK, static_cast<int>(selectNode_->GetValue() * 10000.0f), this);
        return;
    }
    if (previousNode_ && &observable == static_cast<Observable*>(previousNode_))
    {
        // Only values above one half act, so the 0 that follows a press does not step a second
        // time.
        if (previousNode_->GetValue() > 0.5f)
            queue(ZEL_EVENT_PREVBANK, 1, this);
        return;
    }
    if (nextNode_ && &observable == static_cast<Observable*>(nextNode_))
    {
        if (nextNode_->GetValue() > 0.5f)
            queue(ZEL_EVENT_NEXTBANK, 1, this);
        return;
    }
    for (int i = 0; i < kBankCount; ++i)
        if (bankNodes_[i] && &observable == static_cast<Observable*>(bankNodes_[i]))
        {
            // The button stands for the bank here: onSelectBankButton looks it up to get the
            // index, and the 1 is only a press mark.
            if (bankNodes_[i]->GetValue() > 0.5f)
                queue(ZEL_EVENT_SETBANK, 1, banks_[i]);
            return;
        }
}
