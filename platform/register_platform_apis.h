// Registration of the other platforms' script classes (Android and web
// placeholders) that every build offers. Start-up's second phase calls
// register_platform_apis once; shutdown calls unregister_platform_apis.
#pragma once

void register_platform_apis();
void unregister_platform_apis();
