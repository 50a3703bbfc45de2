// Class registration of the audio server, its streams and its bus effects.
// Called once from the server-type registration at start-up, before any of
// these classes is made by name.
#pragma once

void register_audio_server_types();
