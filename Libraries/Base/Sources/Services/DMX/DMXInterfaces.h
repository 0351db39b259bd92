#pragma once

#include <string>

// The program's listing of the DMX interfaces of both installed families, which must not hold its
// caller: a port that is no interface keeps its reply back for seconds.
//
// StartDMXInterfaces (GUI thread) makes a device for each port to try (those whose USB identity
// is a DMX interface's, and `namedPorts`, for which MRV_SERIAL_PORTS stands in when set) and
// returns at once; one thread ("DMX listing") opens them, the Robe family first (an unanswered
// Robe request costs about a second a port, an unanswered Enttec one about ten) and each port only
// until one family opened it. The control tick after it ends keeps and starts the interfaces that
// answered and logs how many run. Until then the "dmx:" addresses that are asked for resolve to
// placeholders that follow the interfaces' channels from then on (ControllerService::BeginListing),
// so that the project's mappings bind meanwhile.
// `namedPorts`: paths separated by ':'.
void StartDMXInterfaces(const std::wstring& namedPorts = std::wstring());
// Ends a listing under way (the open in progress ends at its next read) and waits for its thread.
// GUI thread; the interface services call it before they go.
void StopDMXInterfaces();
// Whether a listing has not ended yet (its interfaces are not started).
bool IsListingDMXInterfaces();
