// Script interface of DirAccess.
#include "core/io/dir_access.h"

void DirAccess::_bind_methods() {
}
