#include "drivers/register_driver_types.h"

#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/jpeg/jpeg_driver.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/webp/webp_driver.h"

namespace {

Ref<ImageLoaderPNG> image_loader_png;
Ref<ResourceSaverPNG> resource_saver_png;

} // namespace

void register_core_driver_types() {
	image_loader_png.instantiate();
	ImageLoader::add_image_format_loader(image_loader_png);
	resource_saver_png.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_png);
	JPEGDriver::install_jpeg_hooks();
	WebPDriver::install_webp_hooks();
}

void unregister_core_driver_types() {
	ImageLoader::remove_image_format_loader(image_loader_png);
	image_loader_png.unref();
	ResourceSaver::remove_resource_format_saver(resource_saver_png);
	resource_saver_png.unref();
}
