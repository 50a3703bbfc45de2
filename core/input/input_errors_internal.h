// The refusal of a null event reference, shared by the action map and the
// input singleton.
#pragma once

#include "core/error_reporting/error_macros.h"

#define INPUT_FAIL_NULL_EVENT_V_MSG(m_event, m_retval, m_msg)                                             \
	if (unlikely((m_event).is_null())) {                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.", m_msg); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)

#define INPUT_FAIL_NULL_EVENT_V(m_event, m_retval) INPUT_FAIL_NULL_EVENT_V_MSG(m_event, m_retval, "")
#define INPUT_FAIL_NULL_EVENT(m_event) INPUT_FAIL_NULL_EVENT_V_MSG(m_event, , "")
