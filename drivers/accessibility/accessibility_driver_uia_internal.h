// Shared by the accessibility driver's source files only.
#pragma once

#include "core/error_reporting/error_macros.h"

#define A11Y_UPDATE_PASS_MESSAGE "Accessibility updates are only allowed inside the NOTIFICATION_ACCESSIBILITY_UPDATE notification."

// The common opening of every property write: inside an update pass, on a
// live element (named `ae`, as the reports say).
#define A11Y_BEGIN_UPDATE(m_id)                                            \
	ERR_FAIL_COND_MSG(!in_accessibility_update, A11Y_UPDATE_PASS_MESSAGE); \
	AccessibilityElement *ae = rid_owner.get_or_null(m_id);                \
	ERR_FAIL_NULL(ae)

// Makes sure `ae` has a pending node; ends the operation when it cannot.
#define A11Y_ENSURE_NODE(m_id)     \
	if (!_ensure_node(m_id, ae)) { \
		return;                    \
	} else                         \
		((void)0)
