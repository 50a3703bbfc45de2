// Start-up registration of the scene layer: every scene class with the class
// database (in a fixed order, in three kinds: ordinary, virtual, abstract),
// the old class names as compatibility aliases, the scene project settings,
// and the "ThemeDB" engine singleton; unregistration takes back what the
// rest of the engine must not keep. Main thread, once per process.
#pragma once

void register_scene_types();
void register_scene_singletons();
void unregister_scene_types();

// Sizes of the registration tables, for tests.
int get_scene_class_row_count();
int get_scene_compatibility_alias_count();
