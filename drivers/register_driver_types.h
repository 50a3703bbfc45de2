// Start-up and shutdown of the drivers: the PNG image loader (added to the
// image loader list) and the PNG resource saver (added last to the savers).
// Called on the main thread after register_core_types.
#pragma once

void register_core_driver_types();
void unregister_core_driver_types();
