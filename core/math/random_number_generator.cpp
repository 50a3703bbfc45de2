#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"

void RandomNumberGenerator::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_seed", "seed"), &RandomNumberGenerator::set_seed);
	ClassDB::bind_method(D_METHOD("get_seed"), &RandomNumberGenerator::get_seed);

	ClassDB::bind_method(D_METHOD("set_state", "state"), &RandomNumberGenerator::set_state);
	ClassDB::bind_method(D_METHOD("get_state"), &RandomNumberGenerator::get_state);

	ClassDB::bind_method(D_METHOD("randi"), &RandomNumberGenerator::randi);
	ClassDB::bind_method(D_METHOD("randf"), &RandomNumberGenerator::randf);
	ClassDB::bind_method(D_METHOD("randfn", "mean", "deviation"), &RandomNumberGenerator::randfn, 0.0, 1.0);
	ClassDB::bind_method(D_METHOD("randf_range", "from", "to"), &RandomNumberGenerator::randf_range);
	ClassDB::bind_method(D_METHOD("randi_range", "from", "to"), &RandomNumberGenerator::randi_range);
	ClassDB::bind_method(D_METHOD("rand_weighted", "weights"), &RandomNumberGenerator::rand_weighted);
	ClassDB::bind_method(D_METHOD("randomize"), &RandomNumberGenerator::randomize);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "state"), "set_state", "get_state");
	// A new generator starts from the clock, so its values are no default;
	// both properties document 0 instead.
	ClassDB::set_property_default_value(get_class_static(), "seed", int64_t(0));
	ClassDB::set_property_default_value(get_class_static(), "state", int64_t(0));
}
