/*
 * Defines the payloads that carry model changes to the engine. Each constructor fixes category,
 * type and whether the message may be merged; the sender fills the public fields and pushes it,
 * and the queue hands it to the dispatchers of that category. A receiver gets a plain
 * ThreadMessage pointer, so it has to check category and type before casting. Types are unique
 * only within their category. The mouse message alone is mergeable; the others are each delivered,
 * in arrival order.
 */
#pragma once

// The catalogue of messages from the document model to the engine. Ids are the document's 32-bit
// ids; 0xFFFFFFFF stands for none.

#include "Model/TQCoordinateConvertor.h"
#include "Model/TQEditor.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Service/DisplaySettings.h"
#include "ThreadMessage/ThreadMessage.h"

#include <vector>

namespace TQ
{

// kNoId (0xFFFFFFFF) comes with the model's notifications.

struct ThreadMessagePair
{
    uint32_t groupId = kNoId;
    uint32_t virtualScreenId = kNoId;
};

class ThreadMessage_General_OutputUpdate : public ThreadMessage
{
public:
    ThreadMessage_General_OutputUpdate()
        : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_OUTPUTUPDATE, false)
    {
    }
    ~ThreadMessage_General_OutputUpdate() override { Destroy(); }
    // Runs twice when the last reference goes, once from Release and once from the destructor, so
    // it must stand being repeated; resetting an empty pointer does nothing.
    void Destroy() override { output.reset(); }
    // A counted reference, not a copy: the object lives at least as long as the message, and
    // changes made to it before dispatch are seen by the receiver.
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> output;
    uint32_t editorId = kNoId;
};

class ThreadMessage_General_OutputGroupDisplaySettingsUpdate : public ThreadMessage
{
public:
    ThreadMessage_General_OutputGroupDisplaySettingsUpdate()
        : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_OUTPUTGROUPDISPLAYSETTINGSUPDATE, false)
    {
    }
    ~ThreadMessage_General_OutputGroupDisplaySettingsUpdate() override { Destroy(); }
    // Drops the reference held on each output; a second call finds the list empty.
    void Destroy() override { outputs.clear(); }
    std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>> outputs;
};

class ThreadMessage_General_Group_Property : public ThreadMessage
{
public:
    ThreadMessage_General_Group_Property()
        : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_GROUPPROPERTY, false)
    {
    }
    int32_t property = 0;
    uint32_t groupId = kNoId;
};

class ThreadMessage_General_RubberBand : public ThreadMessage
{
public:
    // The caller chooses the type, so the same payload can go out under different general types
    // and the receiver tells them apart by it.
    explicit ThreadMessage_General_RubberBand(ETHM_GENERAL type)
        : ThreadMessage(ETHM_CATEGORY_GENERAL, type, false)
    {
    }
    int32_t editor = 0; // 1 output editor, 0 sampling editor
    SRubberBand rubberBand;
};

class ThreadMessage_General_EditorSpace : public ThreadMessage
{
public:
    ThreadMessage_General_EditorSpace()
        : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_EDITORSPACE, false)
    {
    }
    int32_t editor = 0;
    TQEditorSpaceSettings settings;
};

// Mergeable, so of several moves in one frame the last is delivered, after the non-mergeable
// messages. The merge key is (1 << 16) | 7 = 0x10007 and leaves out groupId: moves in two groups
// within a frame also collapse to the last one.
class ThreadMessage_General_OutputMouse : public ThreadMessage
{
public:
    ThreadMessage_General_OutputMouse() : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_OUTPUTMOUSE, true)
    {
    }
    uint32_t groupId = kNoId;
    ::GPU::Vector2DF position;
};

// Carries one option per message. The defaults read as Option_ForceToBlack with false, so a sender
// has to set option explicitly.
class ThreadMessage_General_Options : public ThreadMessage
{
public:
    enum Option : int32_t
    {
        Option_ForceToBlack = 0,
        Option_ScreenIdentifiers = 1,
        Option_CheckerOverlay = 2,
        Option_WireFrame = 3,
        Option_MultiSampling = 4,
        Option_ShowNames = 5,
        Option_FullScreenEditing = 6,
        Option_FullScreenSelection = 7,
        Option_FullScreenMouse = 8,
        Option_CropMode = 9,
        Option_Animations = 10,
        Option_Resync = 11,
    };
    ThreadMessage_General_Options() : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_OPTIONS, false) {}
    int32_t option = 0;
    bool value = false;
    float value2 = 0.0f;
};

class ThreadMessage_General_OutputGroupUpdate : public ThreadMessage
{
public:
    ThreadMessage_General_OutputGroupUpdate()
        : ThreadMessage(ETHM_CATEGORY_GENERAL, ETHM_GENERAL_OUTPUTGROUPUPDATE, false)
    {
    }
    int32_t value = 0;
};

// Every action shares type 0, so receivers switch on action. It must stay non-mergeable: a Created
// followed by a Changed would have the same key, and merging would lose the Created.
class ThreadMessage_VirtualScreen_General : public ThreadMessage
{
public:
    enum Action : int32_t
    {
        Action_Changed = 0,
        Action_Mask = 1,
        Action_Created = 2,
        Action_Removed = 3,
        Action_Destroyed = 4,
        Action_Selection = 5,
        Action_KindChanged = 6,
        Action_ZOrderMoved = 7,
        Action_ZOrderResync = 8,
    };
    ThreadMessage_VirtualScreen_General() : ThreadMessage(ETHM_CATEGORY_VIRTUALSCREEN, 0, false) {}
    ~ThreadMessage_VirtualScreen_General() override { Destroy(); }
    void Destroy() override
    {
        outputs.clear();
        samplings.clear();
    }
    int32_t action = 0;
    uint32_t groupId = kNoId; // none: every group
    // Ids rather than pointers, since a screen may be gone by the time the message is handled; the
    // receiver looks it up and must cope with finding none.
    std::vector<ThreadMessagePair> outputs;
    std::vector<ThreadMessagePair> samplings;
};

class ThreadMessage_VirtualScreen_Grid : public ThreadMessage
{
public:
    // Type 1 sets it apart from the general message of this category, which has type 0.
    ThreadMessage_VirtualScreen_Grid() : ThreadMessage(ETHM_CATEGORY_VIRTUALSCREEN, 1, false) {}
    int32_t kind = 0; // 0 control-point selection changed, 1 ghost points changed
    ThreadMessagePair first;
    ThreadMessagePair second;
};

class ThreadMessage_OutputEditor_General : public ThreadMessage
{
public:
    ThreadMessage_OutputEditor_General() : ThreadMessage(ETHM_CATEGORY_OUTPUTEDITOR, 0, false) {}
    uint32_t groupId = kNoId;
};

class ThreadMessage_SamplingEditor_General : public ThreadMessage
{
public:
    // All three ids start as none, so a field the sender leaves alone names nothing.
    ThreadMessage_SamplingEditor_General() : ThreadMessage(ETHM_CATEGORY_SAMPLINGEDITOR, 0, false) {}
    uint32_t groupId = kNoId;
    uint32_t samplingId = kNoId;
    uint32_t outputId = kNoId;
};

class ThreadMessage_SamplingEditor_ShowAllVS : public ThreadMessage
{
public:
    ThreadMessage_SamplingEditor_ShowAllVS() : ThreadMessage(ETHM_CATEGORY_SAMPLINGEDITOR, 1, false) {}
    bool showAll = false;
};

// Has no payload; its arrival is the whole news, and pushing it twice delivers it twice.
class ThreadMessage_Source_General : public ThreadMessage
{
public:
    ThreadMessage_Source_General() : ThreadMessage(ETHM_CATEGORY_SOURCE, 0, false) {}
};

// One type covers three kinds of change, so kind is read first. No zone id or name travels with
// it.
class ThreadMessage_Canvas_General : public ThreadMessage
{
public:
    ThreadMessage_Canvas_General() : ThreadMessage(ETHM_CATEGORY_CANVAS, 0, false) {}
    int32_t kind = 0; // 0 canvas resolution, 1 render zones regenerated, 2 a zone name
    ::GPU::Vector2DI groupResolution;
};

} // namespace TQ
