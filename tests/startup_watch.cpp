// SPDX-License-Identifier: MIT
// Listens on the root window for startup notification, the messages by which a desktop shows
// that a program it started is still loading, and prints each message whole. It prints
// "listening" once it listens, and ends with status 0 at the message that removes the given
// startup ID.  Usage: startup_watch STARTUP-ID

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// "remove:" followed by the key ID=id among its keys.
bool Removes(const std::string& message, const std::string& id)
{
    return message.rfind("remove:", 0) == 0 && (message.substr(7) + " ").find(" ID=" + id + " ") != std::string::npos;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STARTUP-ID\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_watch: no display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN"), more = Atom(connection, "_NET_STARTUP_INFO");
    // The messages go to the root window for whoever selects its property changes.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "startup_watch: cannot listen on the root window\n");
        free(error);
        return 2;
    }
    std::puts("listening");
    std::fflush(stdout);

    // A message comes in pieces of 20 bytes, the first of type _NET_STARTUP_INFO_BEGIN, and
    // ends with a zero byte.
    std::string message;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto* piece = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && piece->format == 8 &&
            (piece->type == begin || piece->type == more)) {
            if (piece->type == begin)
                message.clear();
            const char* bytes = reinterpret_cast<const char*>(piece->data.data8);
            const size_t length = strnlen(bytes, sizeof piece->data.data8);
            message.append(bytes, length);
            if (length < sizeof piece->data.data8) {
                std::puts(message.c_str());
                std::fflush(stdout);
                if (Removes(message, argv[1])) {
                    free(event);
                    xcb_disconnect(connection);
                    return 0;
                }
                message.clear();
            }
        }
        free(event);
    }
    xcb_disconnect(connection);
    return 1; // the display went away first
}
