#include "servers/navigation/navigation_path_query_2d.h"

NAVIGATION_PATH_QUERY_BIND(NavigationPathQueryParameters2D, NavigationPathQueryResult2D, Variant::VECTOR2, Variant::PACKED_VECTOR2_ARRAY, PROPERTY_HINT_LAYERS_2D_NAVIGATION)
