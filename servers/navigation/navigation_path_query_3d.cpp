#include "servers/navigation/navigation_path_query_3d.h"

NAVIGATION_PATH_QUERY_BIND(NavigationPathQueryParameters3D, NavigationPathQueryResult3D, Variant::VECTOR3, Variant::PACKED_VECTOR3_ARRAY, PROPERTY_HINT_LAYERS_3D_NAVIGATION)
