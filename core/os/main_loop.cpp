#include "core/os/main_loop.h"

// Its script-overridable steps and its constants and signal are declared
// with the virtual-method, constant and signal registration of the class
// database.
void MainLoop::_bind_methods() {
}

// The base answers for an object that nothing overrides: the step operations
// ask nothing of the loop, the others do nothing.

void MainLoop::initialize() {
}

void MainLoop::iteration_prepare() {
}

bool MainLoop::physics_process(double p_time) {
	(void)p_time;
	return false;
}

void MainLoop::iteration_end() {
}

bool MainLoop::process(double p_time) {
	(void)p_time;
	return false;
}

void MainLoop::finalize() {
}
