// Expands the generated routes (renderer_routes.gen.h) into the pure virtual
// operations of a render-side storage interface.
//
// A creator `x_create` of the rendering server becomes four operations of its
// owner: `x_allocate` reserves the RID (any thread, under the owner's lock),
// `x_initialize` builds the object (server thread, unless the compositor
// allows asynchronous set-up), `x_free` destroys it and `owns_x` answers
// whether the RID is one of them (allocated but not yet initialised included).
// Every other routed operation keeps the server's name and parameters.
#pragma once

#include "servers/rendering/renderer_routes.gen.h"
#include "servers/rendering/rendering_server.h"

#define RS_STORAGE_DECLARE_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	virtual m_ret m_name m_params m_const = 0;

#define RS_STORAGE_DECLARE_CREATE(m_owner, m_base, m_params, m_args) \
	virtual RID m_base##_allocate() = 0;                              \
	virtual void m_base##_initialize(RID p_rid) = 0;                  \
	virtual void m_base##_free(RID p_rid) = 0;                        \
	virtual bool owns_##m_base(RID p_rid) const = 0;

#define RS_STORAGE_DECLARE_INIT(m_owner, m_name, m_params, m_args, m_init, m_init_params, m_init_args) \
	virtual void m_init m_init_params = 0;
