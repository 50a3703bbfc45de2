// Script interface of FileAccess.
#include "core/io/file_access.h"

void FileAccess::_bind_methods() {
}
