// A PhysicsServer3DExtension operation reaching a native extension's
// override, after the one lookup that fills the object's cache, against the
// same operation as a direct virtual call on a server that implements it.
// Print ours/peer as the ratio of the paired times.
#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "servers/physics_3d/physics_server_3d_extension.h"
#include "tests/core/object/object_test_access.h"
#include "tests/support/physics_server_3d_fake.h"

#include <benchmark/benchmark.h>

namespace {

void ensure_setup() {
	static bool done = false;
	if (!done) {
		done = true;
		Thread::claim_main_id();
		StringName::setup();
		Variant::register_tables();
		memnew(ProjectSettings);
		ClassDB::register_abstract_class<PhysicsServer3D>();
		ClassDB::register_class<PhysicsServer3DExtension>(true);
	}
}

// The extension library: one override in the pointer-call encoding (the RID
// as its 64-bit id, the result in a 64-bit slot).
uint32_t library_layer = 5;
void ext_body_get_collision_layer(void *, const void **p_args, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = int64_t(library_layer + uint32_t(*static_cast<const uint64_t *>(p_args[0]) & 1));
}
void *lookup_with_hash(void *, const StringName *p_name, uint32_t) {
	return String(*p_name) == "_body_get_collision_layer" ? reinterpret_cast<void *>(&ext_body_get_collision_layer) : nullptr;
}

// The peer: the operation implemented natively.
class LayerServer : public FakePhysicsServer3DBase {
public:
	uint32_t layer = 5;
	uint32_t body_get_collision_layer(RID p_body) const override { return layer + uint32_t(p_body.get_id() & 1); }
};

void BM_ServerCall(benchmark::State &state, bool p_extension) {
	ensure_setup();
	ObjectVXExtension record;
	int library_instance = 0;
	PhysicsServer3D *server = nullptr;
	if (p_extension) {
		record.virtual_lookup_with_hash = &lookup_with_hash;
		server = memnew(PhysicsServer3DExtension);
		ObjectTestAccess::attach_extension(server, &record, &library_instance);
		server->body_get_collision_layer(RID::from_uint64(2)); // the lookup
	} else {
		server = memnew(LayerServer);
	}
	const RID body = RID::from_uint64(2);
	for (auto _ : state) {
		benchmark::DoNotOptimize(server->body_get_collision_layer(body));
	}
	if (p_extension) {
		ObjectTestAccess::attach_extension(server, nullptr, nullptr);
	}
	memdelete(server);
}

void BM_OverridableCall_Engine(benchmark::State &state) {
	BM_ServerCall(state, true);
}
void BM_OverridableCall_DirectVirtual(benchmark::State &state) {
	BM_ServerCall(state, false);
}
BENCHMARK(BM_OverridableCall_Engine);
BENCHMARK(BM_OverridableCall_DirectVirtual);

} // namespace
