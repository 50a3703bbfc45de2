// CPython 3.11, embedded, as the floor of the script benchmarks: each VM
// program's Python module is executed once and its run() called per
// iteration ("<program>/CPython"). Without Python's development package the
// executable holds no benchmarks.
#if ORVEX_HAVE_PYTHON

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "bench/modules/vxscript/vxscript_bench_programs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void python_bench(benchmark::State &p_state, const vxbench::VMProgram &p_program) {
	if (!Py_IsInitialized()) {
		Py_InitializeEx(0);
	}
	PyObject *globals = PyDict_New();
	PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
	PyObject *done = PyRun_String(p_program.python, Py_file_input, globals, globals);
	PyObject *run = done != nullptr ? PyDict_GetItemString(globals, "run") : nullptr; // Borrowed.
	auto call = [&]() {
		PyObject *result = PyObject_CallNoArgs(run);
		const double value = result != nullptr ? PyFloat_AsDouble(result) : -1.0;
		Py_XDECREF(result);
		return value;
	};
	if (run == nullptr) {
		PyErr_Clear();
		p_state.SkipWithError("Python program does not load");
	} else if (call() != p_program.expected) {
		PyErr_Clear();
		p_state.SkipWithError("wrong Python result");
	} else {
		for (auto _ : p_state) {
			benchmark::DoNotOptimize(call());
		}
	}
	Py_XDECREF(done);
	Py_DECREF(globals);
}

const bool programs_registered = [] {
	for (const vxbench::VMProgram *p : vxbench::VM_PROGRAMS) {
		benchmark::RegisterBenchmark((std::string(p->name) + "/CPython").c_str(), [p](benchmark::State &s) { python_bench(s, *p); })->Unit(benchmark::kMillisecond);
	}
	return true;
}();

} // namespace

#endif
