// The 2D navigation path query: parameters a caller fills and the result the
// navigation server answers into (see navigation_path_query_common.h).
#pragma once

#include "core/math/vector2.h"
#include "servers/navigation/navigation_path_query_common.h"

NAVIGATION_PATH_QUERY_PARAMETERS_CLASS(NavigationPathQueryParameters2D, Vector2)
NAVIGATION_PATH_QUERY_RESULT_CLASS(NavigationPathQueryResult2D, Vector2)
NAVIGATION_PATH_QUERY_CASTS(NavigationPathQueryParameters2D, NavigationPathQueryResult2D)
