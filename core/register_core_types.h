// Core type registration: the class database entries of every core class, the
// core objects that live from start-up to shutdown (time, worker pool), the
// native structures extensions may ask about, the core settings and the core
// singletons published by name.
//
// Start-up calls, in order: register_core_types (after the Engine object
// exists), register_core_settings (once the settings store exists),
// register_early_core_singletons, register_core_extensions, then, after the
// servers, register_core_singletons. Shutdown calls unregister_core_extensions
// and then unregister_core_types near the end. Main thread only; each runs once per process.
//
// The lists hold the core classes that exist; each subsystem adds its own
// rows when it is built.
#pragma once

void register_core_types();
void register_core_settings();
void register_early_core_singletons();
void register_core_singletons();
// Fills the extension interface table and initializes the loaded extensions
// at the core level; the counterpart runs before unregister_core_types.
void register_core_extensions();
void unregister_core_extensions();
void unregister_core_types();
