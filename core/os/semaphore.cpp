#include "core/os/semaphore.h"

Semaphore::~Semaphore() {
	MutexLock lock(mutex);
	if (waiters == 0) {
		return;
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "A Semaphore object is being destroyed while one or more threads are still waiting on it.\nPlease call post() on it as necessary to prevent such a situation and so ensure correct cleanup.", false, ERROR_TYPE_WARNING);
	dying = true;
	condition.notify_all();
	while (waiters != 0) {
		condition.wait(lock);
	}
}
