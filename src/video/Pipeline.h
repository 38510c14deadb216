#pragma once
// Starting GStreamer and building a pipeline from its text description, with
// the reason when it cannot be built.
#include <string>

#include <gst/gst.h>

namespace pelorin {

// The pipeline of description (a new reference, in the NULL state), or null
// with the reason in error: GStreamer not starting, an element that is not
// installed, a property it does not have.
GstElement* LaunchPipeline(const std::string& description, std::string& error);

}  // namespace pelorin
