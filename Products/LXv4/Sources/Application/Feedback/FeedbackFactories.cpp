/*
 * Gives each concrete factory its Create method, all with the same body: allocate the matching
 * device with new and pass it the factory itself. The device headers are needed here because new
 * needs complete classes, while the factory header gets by with forward declarations.
 */
#include "Application/Feedback/FeedbackFactories.h"

#include "Application/Feedback/Devices/APC40FeedbackDevice.h"
#include "Application/Feedback/Devices/APC40MKIIFeedbackDevice.h"
#include "Application/Feedback/Devices/APCminiFeedbackDevice.h"
#include "Application/Feedback/Devices/GenericMidiFeedbackDevice.h"
#include "Application/Feedback/Devices/MidiconFeedbackDevice.h"
#include "Application/Feedback/Devices/NuVjFeedbackDevice.h"
#include "Application/Feedback/Devices/OhmRGBFeedbackDevice.h"
#include "Application/Feedback/Devices/OscFeedbackDevice.h"
#include "Application/Feedback/Devices/VMS4FeedbackDevice.h"

// Device must derive from FeedbackDevice, since the result is returned as a base pointer, and its
// constructor must accept this factory.
#define MRV_FEEDBACK_CREATE(Name, Device)                                                                    \
    FeedbackDevice* Name::Create()                                                                           \
    {                                                                                                        \
        return new Device(this);                                                                             \
    }

// Each class declared in the header needs its line here, or its virtual Create stays undefined and
// linking fails once the class is used. The APC20, APC Key 25, VMS2 and Orbit devices have no
// header of their own above; their classes come in through the included ones.
MRV_FEEDBACK_CREATE(GenericMidiFeedbackFactory, GenericMidiFeedbackDevice)
MRV_FEEDBACK_CREATE(APC20FeedbackFactory, APC20FeedbackDevice)
MRV_FEEDBACK_CREATE(APC40FeedbackFactory, APC40FeedbackDevice)
MRV_FEEDBACK_CREATE(APC40MKIIFeedbackFactory, APC40MKIIFeedbackDevice)
MRV_FEEDBACK_CREATE(APCKey25FeedbackFactory, APCKey25FeedbackDevice)
MRV_FEEDBACK_CREATE(APCminiFeedbackFactory, APCminiFeedbackDevice)
MRV_FEEDBACK_CREATE(OhmRGBFeedbackFactory, OhmRGBFeedbackDevice)
MRV_FEEDBACK_CREATE(VMS4FeedbackFactory, VMS4FeedbackDevice)
MRV_FEEDBACK_CREATE(VMS2FeedbackFactory, VMS2FeedbackDevice)
MRV_FEEDBACK_CREATE(MidiconFeedbackFactory, MidiconFeedbackDevice)
MRV_FEEDBACK_CREATE(NuVjFeedbackFactory, NuVjFeedbackDevice)
MRV_FEEDBACK_CREATE(OrbitFeedbackFactory, OrbitFeedbackDevice)
MRV_FEEDBACK_CREATE(OscFeedbackFactory, OscFeedbackDevice)

#undef MRV_FEEDBACK_CREATE
