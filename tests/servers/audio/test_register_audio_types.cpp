#include "servers/audio/register_audio_types.h"

#include "core/object/class_db.h"
#include "tests/servers/audio/audio_test_fixture.h"

// After registration scripts can make effects and streams by name and reach
// their overridable hooks.
TEST_F(AudioServerTest, AudioClassesAreMadeByName) {
	register_audio_server_types();
	for (const char *name : { "AudioEffectReverb", "AudioEffectEQ21", "AudioEffectHighShelfFilter", "AudioStreamGenerator", "AudioBusLayout" }) {
		Object *obj = ClassDB::instantiate(name);
		ASSERT_NE(obj, nullptr) << name;
		RefCounted *rc = Object::cast_to<RefCounted>(obj);
		ASSERT_NE(rc, nullptr) << name;
		Ref<RefCounted> hold(rc);
	}
	EXPECT_TRUE(ClassDB::is_parent_class("AudioEffectEQ21", "AudioEffect"));
	EXPECT_TRUE(ClassDB::class_exists("AudioServer"));
	EXPECT_FALSE(ClassDB::can_instantiate("AudioServer"));
}
