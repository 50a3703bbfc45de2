// The 3D navigation path query: parameters a caller fills and the result the
// navigation server answers into (see navigation_path_query_common.h).
#pragma once

#include "core/math/vector3.h"
#include "servers/navigation/navigation_path_query_common.h"

NAVIGATION_PATH_QUERY_PARAMETERS_CLASS(NavigationPathQueryParameters3D, Vector3)
NAVIGATION_PATH_QUERY_RESULT_CLASS(NavigationPathQueryResult3D, Vector3)
NAVIGATION_PATH_QUERY_CASTS(NavigationPathQueryParameters3D, NavigationPathQueryResult3D)
