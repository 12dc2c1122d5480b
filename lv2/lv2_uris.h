// The plug-in's identity for LV2 hosts.  These URIs are stored in saved
// projects and host settings: never change them.
#pragma once

#define VMO_LV2_PLUGIN_URI "urn:morvo-phonics:vellomarquin-overdrive"
#define VMO_LV2_STATE_URI VMO_LV2_PLUGIN_URI "#state_data"
#define VMO_LV2_UI_URI VMO_LV2_PLUGIN_URI "#ui"
