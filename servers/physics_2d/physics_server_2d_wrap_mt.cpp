#include "servers/physics_2d/physics_server_2d_wrap_mt.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"

void PhysicsServer2DWrapMT::_note_wait() const {
	if (Thread::is_main_thread() && Engine::get_singleton()) {
		Engine::get_singleton()->notify_frame_server_synced();
	}
}

void PhysicsServer2DWrapMT::_assign_server_thread(WorkerThreadPool::TaskID p_task_id) {
	server_thread.store(Thread::get_caller_id());
	server_task_id = p_task_id;
}

void PhysicsServer2DWrapMT::_thread_loop() {
	while (!exit.load()) {
		WorkerThreadPool::get_singleton()->yield();
		if (!doing_sync.load()) {
			command_queue.flush_all();
		}
	}
}

void PhysicsServer2DWrapMT::init() {
	if (!create_thread) {
		server_thread.store(Thread::get_main_id());
		wrapped_server->init();
		return;
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ERR_FAIL_NULL(pool);
	const WorkerThreadPool::TaskID task = pool->add_task(callable_mp(this, &PhysicsServer2DWrapMT::_thread_loop), true, "Physics server 2D pump task", true);
	ERR_FAIL_COND(task == WorkerThreadPool::INVALID_TASK_ID);
	command_queue.set_pump_task_id(task);
	command_queue.push(this, &PhysicsServer2DWrapMT::_assign_server_thread, task);
	command_queue.push_and_sync(wrapped_server, &PhysicsServer2D::init);
}

void PhysicsServer2DWrapMT::step(real_t p_step) {
	if (create_thread) {
		command_queue.push(wrapped_server, &PhysicsServer2D::step, p_step);
	} else {
		wrapped_server->step(p_step);
	}
}

void PhysicsServer2DWrapMT::sync() {
	if (create_thread) {
		command_queue.push_and_sync(this, &PhysicsServer2DWrapMT::_begin_sync);
	} else {
		command_queue.flush_all();
	}
	wrapped_server->sync();
}

void PhysicsServer2DWrapMT::flush_queries() {
	wrapped_server->flush_queries();
}

void PhysicsServer2DWrapMT::end_sync() {
	wrapped_server->end_sync();
	if (create_thread) {
		doing_sync.store(false);
	}
}

void PhysicsServer2DWrapMT::finish() {
	if (!create_thread) {
		wrapped_server->finish();
		return;
	}
	command_queue.push(wrapped_server, &PhysicsServer2D::finish);
	command_queue.push(this, &PhysicsServer2DWrapMT::_request_exit);
	if (server_task_id != WorkerThreadPool::INVALID_TASK_ID) {
		WorkerThreadPool::get_singleton()->wait_for_task_completion(server_task_id);
		server_task_id = WorkerThreadPool::INVALID_TASK_ID;
	}
	command_queue.set_pump_task_id(WorkerThreadPool::INVALID_TASK_ID);
	server_thread.store(Thread::get_main_id());
}

PhysicsServer2DWrapMT::PhysicsServer2DWrapMT(PhysicsServer2D *p_server, bool p_create_thread) :
		wrapped_server(p_server), create_thread(p_create_thread) {
}

PhysicsServer2DWrapMT::~PhysicsServer2DWrapMT() {
	memdelete(wrapped_server);
}
