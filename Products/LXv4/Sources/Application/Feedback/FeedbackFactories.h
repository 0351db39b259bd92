/*
 * Declares one small class per controller model through a macro, so that the classes differ only
 * in the name and type they give the base constructor and in the device that Create makes.
 * FeedbackManager::Init creates one of each, finds a factory by the name stored in a preferences
 * row, and calls Create through the base class.
 */
#pragma once

#include "Application/Feedback/FeedbackDeviceFactory.h"

class GenericMidiFeedbackDevice;
class APC20FeedbackDevice;
class APC40FeedbackDevice;
class APC40MKIIFeedbackDevice;
class APCKey25FeedbackDevice;
class APCminiFeedbackDevice;
class OhmRGBFeedbackDevice;
class VMS4FeedbackDevice;
class VMS2FeedbackDevice;
class MidiconFeedbackDevice;
class NuVjFeedbackDevice;
class OrbitFeedbackDevice;
class OscFeedbackDevice;

// One factory per supported controller, named as the preferences' feedback table stores them.
#define MRV_FEEDBACK_FACTORY(Name, Device, Display, Type)                                                    \
    class Name : public FeedbackDeviceFactory                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Name() : FeedbackDeviceFactory(Display, Type) {}                                                     \
        FeedbackDevice* Create() override;                                                                   \
    };

// The string is a lookup key: FeedbackManager::GetFactory compares it exactly, with case and
// spaces. A row stored as "Akai APC40 mkII" would find nothing, because the name here is "Akai APC
// 40 mkII", and Init would skip that row. Changing a string therefore cuts off rows saved under
// the old one, and Init itself asks for "osc" literally. A new controller needs a line here, its
// Create in the source file and an entry in Init's list.
MRV_FEEDBACK_FACTORY(GenericMidiFeedbackFactory, GenericMidiFeedbackDevice, L"Generic Midi",
                     FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(APC20FeedbackFactory, APC20FeedbackDevice, L"Akai APC20", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(APC40FeedbackFactory, APC40FeedbackDevice, L"Akai APC40", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(APC40MKIIFeedbackFactory, APC40MKIIFeedbackDevice, L"Akai APC 40 mkII",
                     FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(APCKey25FeedbackFactory, APCKey25FeedbackDevice, L"Akai APC Key 25",
                     FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(APCminiFeedbackFactory, APCminiFeedbackDevice, L"Akai APC mini", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(OhmRGBFeedbackFactory, OhmRGBFeedbackDevice, L"Livid OhmRGB", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(VMS4FeedbackFactory, VMS4FeedbackDevice, L"American Audio VMS4.1",
                     FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(VMS2FeedbackFactory, VMS2FeedbackDevice, L"American Audio VMS2", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(MidiconFeedbackFactory, MidiconFeedbackDevice, L"Elation Midicon",
                     FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(NuVjFeedbackFactory, NuVjFeedbackDevice, L"Numark NuVj", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(OrbitFeedbackFactory, OrbitFeedbackDevice, L"Numark ORBIT", FeedbackDeviceType_Midi)
MRV_FEEDBACK_FACTORY(OscFeedbackFactory, OscFeedbackDevice, L"osc", FeedbackDeviceType_Osc)

#undef MRV_FEEDBACK_FACTORY
