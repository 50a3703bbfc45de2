// Dictionary: ordering of the entries by key through the operator table.
#include "core/variant/dictionary.h"

#include "core/variant/container_internal.h"
#include "core/variant/dictionary_shared.h"

namespace {

struct KeyLess {
	_FORCE_INLINE_ bool operator()(const KeyValuePair<Variant, Variant> &p_a, const KeyValuePair<Variant, Variant> &p_b) const {
		return container_internal::variant_less(p_a.key, p_b.key);
	}
};

} // namespace

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort_custom<KeyLess>();
}

