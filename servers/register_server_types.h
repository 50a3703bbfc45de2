// Start-up registration of the server layer: register_server_types makes the
// server classes known to the class database and defines the engine-selection
// settings (second setup phase); register_server_singletons publishes the
// server objects as engine singletons (last setup phase). Main thread only.
#pragma once

void register_server_types();
void unregister_server_types();
void register_server_singletons();
