// SPDX-License-Identifier: MIT
// The hidapi C interface, served by the emulated mouse. Linked in place of hidapi-hidraw, or
// preloaded, it also serves the driver library that the program loads.
#include <cwchar>

#include <hidapi.h>

#include "emu/emulated_mouse.h"

namespace {

// Answers hidapi calls from the process's one EmulatedMouse, so a program written for hidapi talks
// to the emulation without change. Enumeration, opening, transfers and closing pass straight
// through with their results, while the fixed strings, the version and the unsupported calls are
// answered here. The mouse does its own locking, and no state is kept in this layer.
emu::EmulatedMouse& Mouse() {
    return emu::EmulatedMouse::Instance();
}

const wchar_t* const kNoError = L"Success";
const wchar_t* const kNoDevice = L"emulated device is not available";

}  // namespace

extern "C" {

// There is nothing to set up: the first call that needs the mouse creates it. In the same way
// hid_exit closes no handle and frees no list.
int hid_init(void) {
    return 0;
}
int hid_exit(void) {
    return 0;
}

hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    return Mouse().Enumerate(vendor_id, product_id);
}

void hid_free_enumeration(hid_device_info* devs) {
    emu::EmulatedMouse::FreeEnumeration(devs);
}

// The serial number is left unnamed and ignored, so asking for a particular one still opens by
// vendor and product alone.
hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t*) {
    return Mouse().Open(vendor_id, product_id);
}

hid_device* hid_open_path(const char* path) {
    return Mouse().OpenPath(path);
}

int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    return Mouse().Write(dev, data, length);
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
    return Mouse().Read(dev, data, length, milliseconds);
}

int hid_read(hid_device* dev, unsigned char* data, size_t length) {
    return Mouse().ReadDefault(dev, data, length);
}

int hid_set_nonblocking(hid_device* dev, int nonblock) {
    return Mouse().SetNonblocking(dev, nonblock);
}

int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
    return Mouse().SendFeatureReport(dev, data, length);
}

int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
    return Mouse().GetFeatureReport(dev, data, length);
}

// Reading an input report on demand is not emulated, so the call fails for any handle; input
// arrives through the read functions.
int hid_get_input_report(hid_device*, unsigned char*, size_t) {
    return -1;
}

void hid_close(hid_device* dev) {
    Mouse().Close(dev);
}

static int CopyString(hid_device* dev, const wchar_t* text, wchar_t* string, size_t maxlen) {
    if (dev == nullptr || string == nullptr || maxlen == 0) return -1;
    // wcsncpy writes no terminator when the text fills the buffer, so the last element is set by
    // hand. With maxlen 4, "Varok" comes out as "Var" and the call still returns 0.
    std::wcsncpy(string, text, maxlen);
    string[maxlen - 1] = L'\0';
    return 0;
}

int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return CopyString(dev, L"Varok", string, maxlen);
}

int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    // The device is looked up first because its entry holds the name; without an entry the result
    // is -1 and the caller's buffer stays untouched.
    hid_device_info* info = Mouse().DeviceInfo(dev);
    return info == nullptr ? -1 : CopyString(dev, info->product_string, string, maxlen);
}

int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return CopyString(dev, L"", string, maxlen);
}

hid_device_info* hid_get_device_info(hid_device* dev) {
    return Mouse().DeviceInfo(dev);
}

int hid_get_indexed_string(hid_device*, int, wchar_t*, size_t) {
    return -1;
}

const wchar_t* hid_error(hid_device* dev) {
    // No error is recorded per call: the text depends only on whether a handle was given. Callers
    // must take success or failure from the return values.
    return dev == nullptr ? kNoError : kNoDevice;
}

const hid_api_version* hid_version(void) {
    // Static, because the caller gets a pointer that must stay valid after the return.
    static const hid_api_version version = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR,
                                            HID_API_VERSION_PATCH};
    return &version;
}

const char* hid_version_str(void) {
    return HID_API_VERSION_STR;
}

}  // extern "C"
