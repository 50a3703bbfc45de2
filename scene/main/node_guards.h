// Thread guards of node accessors, for node classes with many accessors.
// The setter form refuses (reports and returns) while the node is inside the
// tree and the caller may not touch nodes; the getter form also lets the
// threads of process thread groups read. The report names the calling
// function.
#pragma once

#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/variant/variant_glue.h"

#define NODE_MAIN_THREAD_GUARD_V(m_ret)                                                                                  \
	ERR_FAIL_COND_V_MSG(is_inside_tree() && !is_current_thread_safe_for_nodes(), m_ret,                                  \
			vformat("%s: The function `%s()` on this node can only be accessed from the main thread. Use `call_deferred()` instead.", \
					describe_for_messages(), __func__))
#define NODE_MAIN_THREAD_GUARD                                                                                           \
	ERR_FAIL_COND_MSG(is_inside_tree() && !is_current_thread_safe_for_nodes(),                                            \
			vformat("%s: The function `%s()` on this node can only be accessed from the main thread. Use `call_deferred()` instead.", \
					describe_for_messages(), __func__))
#define NODE_READ_THREAD_GUARD_V(m_ret)                                                                                                              \
	ERR_FAIL_COND_V_MSG(!is_readable_from_caller_thread(), m_ret,                                                                                    \
			vformat("%s: The function `%s()` on this node can only be accessed from either the main thread or a thread group. Use `call_deferred()` instead.", \
					describe_for_messages(), __func__))
