# The product's identity, in one place.  The version is the project's; the
# rest is set here.  Everything a host, a user or a saved state sees (class
# infos, moduleinfo.json, the version resource, the LV2 data, the state blob's
# id and version numbers, the news folder, the demo script) is generated from
# these.  The URIs and class IDs are stored in projects: never change them.
set(VMO_PRODUCT_NAME "Vellomarquin Overdrive")
set(VMO_VENDOR_NAME "Morvo.PHONICS")
set(VMO_VENDOR_URL "https://www.morvo-phonics.com")
set(VMO_VENDOR_EMAIL "support@morvo-phonics.com")
# Binary, bundle and state-blob name.
set(VMO_PRODUCT_ID "morvo-vellomarquin-overdrive")
set(VMO_LV2_PLUGIN_URI "urn:morvo-phonics:vellomarquin-overdrive")
set(VMO_VST3_PROCESSOR_CID "FFF04346-99D8-4A7D-95F9-AA7BEDAD8C96")
set(VMO_VST3_CONTROLLER_CID "3A37B1CB-3629-43ED-8FD7-C34B5876139F")

# A class ID as the four 32-bit words vst3_uid_of takes.
function(vmo_cid_words out cid)
  string(REPLACE "-" "" hex "${cid}")
  string(SUBSTRING "${hex}" 0 8 w0)
  string(SUBSTRING "${hex}" 8 8 w1)
  string(SUBSTRING "${hex}" 16 8 w2)
  string(SUBSTRING "${hex}" 24 8 w3)
  set(${out} "0x${w0}, 0x${w1}, 0x${w2}, 0x${w3}" PARENT_SCOPE)
endfunction()
vmo_cid_words(VMO_VST3_PROCESSOR_CID_WORDS ${VMO_VST3_PROCESSOR_CID})
vmo_cid_words(VMO_VST3_CONTROLLER_CID_WORDS ${VMO_VST3_CONTROLLER_CID})

set(VMO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/product_identity.h.in ${VMO_GENERATED_DIR}/product_identity.h @ONLY)
# For scripts: the same identity as shell assignments.
configure_file(${CMAKE_CURRENT_LIST_DIR}/product_identity.sh.in ${CMAKE_BINARY_DIR}/product_identity.sh @ONLY)

add_library(product_identity INTERFACE)
target_include_directories(product_identity INTERFACE ${VMO_GENERATED_DIR})
