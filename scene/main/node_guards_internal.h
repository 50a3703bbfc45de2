// The three thread guards of node operations, for node classes outside
// Node itself: the caller-thread guard (main thread or the node's thread
// group), the read guard (main thread or any thread group) and the
// main-thread guard (fails only while the node is inside a tree). A failed
// guard reports the operation by name and returns the value given.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"

namespace node_guards {

_NO_INLINE_ inline void report_caller(const Node *p_node, const char *p_function) {
	ERR_PRINT(vformat("%s: The caller thread can't call the function `%s()` on this node. Use `call_deferred()` or `call_deferred_thread_group()` instead.", p_node->describe_for_messages(), p_function));
}

_NO_INLINE_ inline void report_read(const Node *p_node, const char *p_function) {
	ERR_PRINT(vformat("%s: The function `%s()` on this node can only be accessed from either the main thread or a thread group. Use `call_deferred()` instead.", p_node->describe_for_messages(), p_function));
}

_NO_INLINE_ inline void report_main(const Node *p_node, const char *p_function) {
	ERR_PRINT(vformat("%s: The function `%s()` on this node can only be accessed from the main thread. Use `call_deferred()` instead.", p_node->describe_for_messages(), p_function));
}

} // namespace node_guards

#define NODE_CALLER_GUARD(m_function, m_ret)                 \
	if (unlikely(!is_accessible_from_caller_thread())) {     \
		node_guards::report_caller(this, m_function);        \
		return m_ret;                                        \
	} else                                                   \
		((void)0)

#define NODE_READ_GUARD(m_function, m_ret)                   \
	if (unlikely(!is_readable_from_caller_thread())) {       \
		node_guards::report_read(this, m_function);          \
		return m_ret;                                        \
	} else                                                   \
		((void)0)

#define NODE_MAIN_GUARD(m_function, m_ret)                                    \
	if (unlikely(is_inside_tree() && !is_current_thread_safe_for_nodes())) { \
		node_guards::report_main(this, m_function);                           \
		return m_ret;                                                         \
	} else                                                                    \
		((void)0)
