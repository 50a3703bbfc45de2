#include "core/templates/hash_map.h"

#include "core/os/os.h"

bool _hashed_container_verbose_reports() {
	const OS *os = OS::get_singleton();
	return os != nullptr && os->is_stdout_verbose();
}
