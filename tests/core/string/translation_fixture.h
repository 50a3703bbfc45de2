// A translation server for the duration of one test, with the classes the
// translation code creates registered, and helpers to build catalogues.
#pragma once

#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/string/optimized_translation.h"
#include "core/string/plural_rules.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

inline void register_translation_classes() {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_abstract_class<TranslationServer>();
}

namespace translation_test {

inline std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

inline std::string str(const StringName &p_text) {
	return String(p_text).utf8().get_data();
}

// Test sources are UTF-8; a plain C string would be read as Latin-1.
inline String S(const char *p_utf8) {
	String ret;
	ret.append_utf8(p_utf8);
	return ret;
}

inline Ref<Translation> make_translation(const String &p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	for (const auto &m : p_messages) {
		t->add_message(S(m.first), S(m.second));
	}
	return t;
}

} // namespace translation_test

using namespace translation_test;

class TranslationServerTest : public ::testing::Test {
protected:
	TranslationServer *server = nullptr;

	void SetUp() override {
		register_translation_classes();
		server = memnew(TranslationServer);
	}
	void TearDown() override {
		memdelete(server);
	}
};
