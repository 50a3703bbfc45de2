// The object model's dynamic paths against their direct native forms, on the
// same work. Names: "BM_x/Engine" and "BM_x/direct" form one ratio row.
//   Create: make and free an object by class name / look the name up in a
//           map of factories, call the factory (new) and delete the object.
//   Call:   call a one-argument setter by name through callp / look the name
//           up in a map of std::function members and call it.
//   Lookup: resolve an ObjectID / read a raw pointer (the database's cost).
//   Property: set then get a registered property by name / through two
//           std::function accessors.
#include "core/object/class_db.h"
#include "core/object/object.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace {

class BenchTarget : public Object {
	VXCLASS(BenchTarget, Object);

	int64_t value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &BenchTarget::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &BenchTarget::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
};

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<BenchTarget>();
		return true;
	}();
	(void)ready;
}

void BM_Create_Engine(benchmark::State &p_state) {
	ensure_setup();
	const StringName name("BenchTarget");
	for (auto _ : p_state) {
		Object *obj = ClassDB::instantiate(name);
		benchmark::DoNotOptimize(obj);
		memdelete(obj);
	}
}
BENCHMARK(BM_Create_Engine)->Name("BM_Create/Engine");

// A plain class with the same fields as BenchTarget's own.
struct PlainBase {
	virtual ~PlainBase() = default;
};
struct PlainTarget : PlainBase {
	int64_t value = 0;
};

void BM_Create_Direct(benchmark::State &p_state) {
	std::unordered_map<std::string, PlainBase *(*)()> factories;
	factories["Object"] = []() -> PlainBase * { return new PlainBase; };
	factories["RefCounted"] = []() -> PlainBase * { return new PlainBase; };
	factories["BenchTarget"] = []() -> PlainBase * { return new PlainTarget; };
	const std::string name("BenchTarget");
	for (auto _ : p_state) {
		auto it = factories.find(name);
		PlainBase *obj = it == factories.end() ? nullptr : it->second();
		benchmark::DoNotOptimize(obj);
		delete obj;
	}
}
BENCHMARK(BM_Create_Direct)->Name("BM_Create/direct");

void BM_Call_Engine(benchmark::State &p_state) {
	ensure_setup();
	BenchTarget *obj = memnew(BenchTarget);
	const StringName method("set_value");
	int64_t i = 0;
	for (auto _ : p_state) {
		const Variant arg(i++);
		const Variant *args[] = { &arg };
		Callable::CallError ce;
		benchmark::DoNotOptimize(obj->callp(method, args, 1, ce));
	}
	memdelete(obj);
}
BENCHMARK(BM_Call_Engine)->Name("BM_Call/Engine");

void BM_Call_Direct(benchmark::State &p_state) {
	ensure_setup();
	BenchTarget *obj = memnew(BenchTarget);
	std::unordered_map<std::string, std::function<void(int64_t)>> methods;
	methods["set_value"] = [obj](int64_t p_v) { obj->set_value(p_v); };
	methods["free"] = [](int64_t) {};
	methods["notification"] = [](int64_t) {};
	const std::string method("set_value");
	int64_t i = 0;
	for (auto _ : p_state) {
		auto it = methods.find(method);
		if (it != methods.end()) {
			it->second(i++);
		}
		benchmark::DoNotOptimize(obj->get_value());
	}
	memdelete(obj);
}
BENCHMARK(BM_Call_Direct)->Name("BM_Call/direct");

void BM_Lookup_Engine(benchmark::State &p_state) {
	ensure_setup();
	BenchTarget *obj = memnew(BenchTarget);
	const ObjectID id = obj->get_instance_id();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(ObjectDB::get_instance(id));
	}
	memdelete(obj);
}
BENCHMARK(BM_Lookup_Engine)->Name("BM_Lookup/Engine");

void BM_Lookup_Direct(benchmark::State &p_state) {
	ensure_setup();
	BenchTarget *obj = memnew(BenchTarget);
	Object *volatile raw = obj;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(static_cast<Object *>(raw));
	}
	memdelete(obj);
}
BENCHMARK(BM_Lookup_Direct)->Name("BM_Lookup/direct");

void BM_Property_Engine(benchmark::State &p_state) {
	ensure_setup();
	BenchTarget *obj = memnew(BenchTarget);
	const StringName name("value");
	int64_t i = 0;
	for (auto _ : p_state) {
		obj->set(name, Variant(i++));
		benchmark::DoNotOptimize(obj->get(name));
	}
	memdelete(obj);
}
BENCHMARK(BM_Property_Engine)->Name("BM_Property/Engine");

void BM_Property_Direct(benchmark::State &p_state) {
	ensure_setup();
	BenchTarget *obj = memnew(BenchTarget);
	std::function<void(int64_t)> setter = [obj](int64_t p_v) { obj->set_value(p_v); };
	std::function<int64_t()> getter = [obj]() { return obj->get_value(); };
	int64_t i = 0;
	for (auto _ : p_state) {
		setter(i++);
		benchmark::DoNotOptimize(getter());
	}
	memdelete(obj);
}
BENCHMARK(BM_Property_Direct)->Name("BM_Property/direct");

} // namespace
