// The debugger's view of a function record: which locals are visible at a
// line and in which stack slots, replayed from the generator's scope log.
#include "modules/vxscript/vxscript_function.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"

namespace {

struct VisibleLocal {
	int order = 0;
	// Slots of the declarations still in scope, innermost last.
	LocalVector<int> positions;
};

struct ListedLocal {
	int order = 0;
	StringName identifier;
	int pos = 0;

	bool operator<(const ListedLocal &p_other) const { return order < p_other.order; }
};

} // namespace

void VXScriptFunction::debug_get_stack_member_state(int p_line, List<KeyValuePair<StringName, int>> *r_stackvars) const {
	ERR_FAIL_NULL(r_stackvars);
	int order = 0;
	HashMap<StringName, VisibleLocal> in_view;
	for (const List<LocalDebugEntry>::Element *element = stack_debug.front(); element; element = element->next()) {
		const LocalDebugEntry &entry = element->get();
		if (entry.line >= p_line) {
			break;
		}
		if (entry.added) {
			VisibleLocal *visible = in_view.getptr(entry.identifier);
			if (visible == nullptr) {
				VisibleLocal fresh;
				fresh.order = order++;
				fresh.positions.push_back(entry.pos);
				in_view.insert(entry.identifier, fresh);
			} else {
				visible->positions.push_back(entry.pos);
			}
			continue;
		}
		VisibleLocal *visible = in_view.getptr(entry.identifier);
		ERR_CONTINUE(visible == nullptr);
		visible->positions.remove_at(visible->positions.size() - 1);
		if (visible->positions.is_empty()) {
			in_view.erase(entry.identifier);
		}
	}

	LocalVector<ListedLocal> listed;
	for (const KeyValuePair<StringName, VisibleLocal> &local : in_view) {
		listed.push_back({ local.value.order, local.key, local.value.positions[local.value.positions.size() - 1] });
	}
	listed.sort();
	for (uint32_t i = 0; i < listed.size(); i++) {
		r_stackvars->push_back(KeyValuePair<StringName, int>(listed[i].identifier, listed[i].pos));
	}
}
