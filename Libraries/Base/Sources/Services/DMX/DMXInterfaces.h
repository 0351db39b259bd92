#pragma once

// Lists the DMX interfaces of both installed families and starts those that answered; how many
// run. The Robe interfaces are asked first: an unanswered Robe request costs about a second a
// port, an unanswered Enttec one about ten, and a port one family opened is not probed by the
// other. GUI thread, before the mappings resolve their "dmx:" channels.
int StartDMXInterfaces();
