// The programs the script benchmarks run, in every language they are run in,
// so that each executable (the engine with Lua 5.4, LuaJIT, CPython) runs the
// same work. Plain standard C++: the peer executables do not need the engine.
//
// Each VM program has a typed and an untyped script with a static "run"
// function, a Lua chunk returning the result, and a Python module defining
// run(); all return `expected`.
#pragma once

#include <cstdint>
#include <string>

namespace vxbench {

struct VMProgram {
	const char *name;
	const char *script_typed;
	const char *script_untyped;
	const char *lua;
	const char *python;
	double expected;
};

inline constexpr VMProgram FIB = {
	"Fib",
	"extends RefCounted\n"
	"static func fib(n: int) -> int:\n\tif n < 2:\n\t\treturn n\n\treturn fib(n - 1) + fib(n - 2)\n"
	"static func run() -> int:\n\treturn fib(30)\n",
	"extends RefCounted\n"
	"static func fib(n):\n\tif n < 2:\n\t\treturn n\n\treturn fib(n - 1) + fib(n - 2)\n"
	"static func run():\n\treturn fib(30)\n",
	"local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(30)",
	"def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)\n"
	"def run():\n    return fib(30)\n",
	832040.0,
};

inline constexpr VMProgram FLOAT_SUM = {
	"FloatSum",
	"extends RefCounted\nstatic func run() -> float:\n\tvar s := 0.0\n\tfor i in range(10000000):\n\t\ts += 1.5\n\treturn s\n",
	"extends RefCounted\nstatic func run():\n\tvar s = 0.0\n\tfor i in range(10000000):\n\t\ts += 1.5\n\treturn s\n",
	"local s = 0.0 for i = 0, 9999999 do s = s + 1.5 end return s",
	"def run():\n    s = 0.0\n    for i in range(10000000):\n        s += 1.5\n    return s\n",
	15000000.0,
};

inline constexpr VMProgram STRINGS = {
	"Strings",
	"extends RefCounted\nstatic func run() -> int:\n\tvar s := \"\"\n\tfor i in range(20000):\n\t\ts += \"ab\"\n\treturn s.length()\n",
	"extends RefCounted\nstatic func run():\n\tvar s = \"\"\n\tfor i in range(20000):\n\t\ts += \"ab\"\n\treturn s.length()\n",
	"local s = '' for i = 1, 20000 do s = s .. 'ab' end return #s",
	"def run():\n    s = ''\n    for i in range(20000):\n        s += 'ab'\n    return len(s)\n",
	40000.0,
};

inline constexpr VMProgram CONTAINERS = {
	"Containers",
	"extends RefCounted\nstatic func run() -> int:\n"
	"\tvar a: Array[int] = []\n\tfor i in range(100000):\n\t\ta.append(i)\n"
	"\tvar d: Dictionary[int, int] = {}\n\tfor i in range(100000):\n\t\td[i] = a[i]\n"
	"\tvar t := 0\n\tfor k in d:\n\t\tt += d[k]\n\treturn t\n",
	"extends RefCounted\nstatic func run():\n"
	"\tvar a = []\n\tfor i in range(100000):\n\t\ta.append(i)\n"
	"\tvar d = {}\n\tfor i in range(100000):\n\t\td[i] = a[i]\n"
	"\tvar t = 0\n\tfor k in d:\n\t\tt += d[k]\n\treturn t\n",
	"local a = {} for i = 0, 99999 do a[#a + 1] = i end "
	"local d = {} for i = 0, 99999 do d[i] = a[i + 1] end "
	"local t = 0 for k, v in pairs(d) do t = t + d[k] end return t",
	"def run():\n    a = []\n    for i in range(100000):\n        a.append(i)\n"
	"    d = {}\n    for i in range(100000):\n        d[i] = a[i]\n"
	"    t = 0\n    for k in d:\n        t += d[k]\n    return t\n",
	4999950000.0,
};

inline constexpr VMProgram METHOD_CALLS = {
	"MethodCalls",
	"extends RefCounted\nclass Counter extends RefCounted:\n\tvar n := 0\n\tfunc add(d: int) -> void:\n\t\tn += d\n"
	"static func run() -> int:\n\tvar c := Counter.new()\n\tfor i in range(1000000):\n\t\tc.add(1)\n\treturn c.n\n",
	"extends RefCounted\nclass Counter extends RefCounted:\n\tvar n = 0\n\tfunc add(d):\n\t\tn += d\n"
	"static func run():\n\tvar c = Counter.new()\n\tfor i in range(1000000):\n\t\tc.add(1)\n\treturn c.n\n",
	"local Counter = {} Counter.__index = Counter "
	"function Counter.add(self, d) self.n = self.n + d end "
	"local c = setmetatable({ n = 0 }, Counter) for i = 1, 1000000 do c:add(1) end return c.n",
	"class Counter:\n    def __init__(self):\n        self.n = 0\n    def add(self, d):\n        self.n += d\n"
	"def run():\n    c = Counter()\n    for i in range(1000000):\n        c.add(1)\n    return c.n\n",
	1000000.0,
};

inline constexpr const VMProgram *VM_PROGRAMS[] = { &FIB, &FLOAT_SUM, &STRINGS, &CONTAINERS, &METHOD_CALLS };

// --- The generated program the front-end benchmarks read ------------------------

inline constexpr int FRONTEND_FUNCTIONS = 1000; // 10 lines each.

// The script: untyped, or with every argument, local and return typed (so
// the analyzer infers and the compiler emits the typed forms).
inline std::string frontend_script(bool p_typed) {
	std::string text = "extends RefCounted\n\n";
	for (int i = 0; i < FRONTEND_FUNCTIONS; i++) {
		const std::string n = std::to_string(i);
		if (p_typed) {
			text += "func f" + n + "(a: int, b: int) -> int:\n";
			text += "\tvar x: int = a + b * " + n + "\n";
		} else {
			text += "func f" + n + "(a, b):\n";
			text += "\tvar x = a + b * " + n + "\n";
		}
		text += "\tif x > 3 and a != b:\n";
		text += "\t\tx = x - 1\n";
		text += "\tfor i in range(10):\n";
		text += "\t\tx += i % 3\n";
		text += p_typed ? "\tvar s := \"name" + n + "\"\n" : "\tvar s = \"name" + n + "\"\n";
		text += "\tprint(s, x, [a, b])\n";
		text += "\treturn x\n";
		text += "\n";
	}
	return text;
}

// The same program in Lua (5.1 syntax, so LuaJIT loads it too).
inline std::string frontend_lua() {
	std::string text = "local M = {}\n\n";
	for (int i = 0; i < FRONTEND_FUNCTIONS; i++) {
		const std::string n = std::to_string(i);
		text += "function M.f" + n + "(a, b)\n";
		text += "\tlocal x = a + b * " + n + "\n";
		text += "\tif x > 3 and a ~= b then\n";
		text += "\t\tx = x - 1 end\n";
		text += "\tfor i = 0, 9 do\n";
		text += "\t\tx = x + i % 3 end\n";
		text += "\tlocal s = \"name" + n + "\"\n";
		text += "\tprint(s, x, {a, b})\n";
		text += "\treturn x end\n";
		text += "\n";
	}
	text += "return M\n";
	return text;
}

} // namespace vxbench
