/*
 * Lists the ALSA sequencer ports of other clients and opens one for output or input, each through
 * a sequencer handle of its own. The open functions acquire handle, port, converter and, for
 * input, connection and wake descriptor step by step, then pass them to an AlsaDestination or
 * AlsaSource that releases them in its destructor. Between the packed messages or raw bytes used
 * outside and ALSA's events stands a snd_midi_event converter. Failures come back as negative ALSA
 * or errno codes in status, with a null pointer.
 */
#include "playback/mac/alsa_sequencer.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "playback/mac/midi_status.h"

namespace tesk::midi::alsa {

namespace {

// ALSA prints its own complaints (a machine without a sequencer, for one); failures reach the user as statuses.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The error handler is global to the library, so it is installed once, before the first handle is
// opened.
void silenceAlsaOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

snd_seq_t* openSequencer(int streams, std::int32_t& status)
{
    silenceAlsaOnce();
    snd_seq_t* sequencer = nullptr;
    // Non-blocking mode is what lets send() report a full buffer and lets the loop in read() end
    // when no event is left.
    const int result = snd_seq_open(&sequencer, "default", streams, SND_SEQ_NONBLOCK);
    status = result < 0 ? result : 0;
    return result < 0 ? nullptr : sequencer;
}

std::vector<Port> listPorts(unsigned int wanted)
{
    std::int32_t status = 0;
    snd_seq_t* sequencer = openSequencer(SND_SEQ_OPEN_DUPLEX, status);
    if (sequencer == nullptr)
        return {};
    const int self = snd_seq_client_id(sequencer);
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_malloc(&client);
    snd_seq_port_info_malloc(&port);
    std::vector<Port> ports;
    // The query looks for the next client above the given number, so -1 starts before the first
    // one; the port query below works the same way.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // The listing's own temporary client shows up in the query too, and the system client
        // offers timer and announcement ports rather than instruments.
        if (id == self || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer, port) >= 0) {
            const unsigned int caps = snd_seq_port_info_get_capability(port);
            // Both wanted bits must be present, access and subscription; a port marked NO_EXPORT
            // asks not to be connected by others.
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                continue;
            const char* clientName = snd_seq_client_info_get_name(client);
            const char* portName = snd_seq_port_info_get_name(port);
            ports.push_back({id, snd_seq_port_info_get_port(port),
                             std::string(clientName != nullptr ? clientName : "") + ':' +
                                 std::string(portName != nullptr ? portName : "")});
        }
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
    snd_seq_close(sequencer);
    // Callers number devices by position in this list, so a fixed order keeps the numbers steady
    // while the ports stay the same.
    std::sort(ports.begin(), ports.end(),
              [](const Port& a, const Port& b) { return a.client != b.client ? a.client < b.client : a.port < b.port; });
    return ports;
}

class AlsaDestination final : public mac::OutputSink {
public:
    AlsaDestination(snd_seq_t* sequencer, int port, snd_midi_event_t* encoder, const Port& target)
        : sequencer(sequencer), port(port), encoder(encoder), target(target)
    {
    }

    // The handle closes last because deleting the port still goes through it.
    ~AlsaDestination() override
    {
        snd_midi_event_free(encoder);
        snd_seq_delete_simple_port(sequencer, port);
        snd_seq_close(sequencer);
    }

    std::int32_t send(std::uint32_t message) override
    {
        std::uint8_t bytes[3];
        const int length = mac::messageBytes(message, bytes);
        // Resetting drops any half-encoded message or running status, so each message is encoded
        // on its own.
        snd_midi_event_reset_encode(encoder);
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        if (snd_midi_event_encode(encoder, bytes, length, &event) < 0)
            return mac::messageSendError;
        // The bytes did not make up a complete event, so there is nothing to send and this is not
        // reported as an error.
        if (event.type == SND_SEQ_EVENT_NONE)
            return 0;
        // The event is addressed straight to the target and skips the sequencer's queues, so no
        // subscription is needed and it leaves without scheduling.
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_dest(&event, target.client, target.port);
        snd_seq_ev_set_direct(&event);
        const int result = snd_seq_event_output_direct(sequencer, &event);
        // These codes mean that buffer space has run out for now, so they are kept apart from
        // lasting errors.
        if (result == -EAGAIN || result == -ENOMEM || result == -ENOSPC)
            return mac::sinkWouldBlock;
        return result < 0 ? result : 0;
    }

private:
    snd_seq_t* sequencer;
    int port;
    snd_midi_event_t* encoder;
    Port target;
};

class AlsaSource final : public mac::InputSource {
public:
    AlsaSource(snd_seq_t* sequencer, int port, snd_midi_event_t* decoder, int wakeFd, const Port& origin)
        : sequencer(sequencer), port(port), decoder(decoder), wakeFd(wakeFd), origin(origin)
    {
    }

    ~AlsaSource() override
    {
        snd_seq_disconnect_from(sequencer, port, origin.client, origin.port);
        snd_midi_event_free(decoder);
        snd_seq_delete_simple_port(sequencer, port);
        snd_seq_close(sequencer);
        close(wakeFd);
    }

    void read(std::vector<std::uint8_t>& bytes) override
    {
        const int count = snd_seq_poll_descriptors_count(sequencer, POLLIN);
        // Entry 0 is the wake descriptor and the sequencer's own descriptors follow, which is why
        // they are filled in from data() + 1.
        std::vector<pollfd> descriptors(static_cast<std::size_t>(std::max(count, 0)) + 1);
        descriptors[0] = {wakeFd, POLLIN, 0};
        if (count > 0)
            snd_seq_poll_descriptors(sequencer, descriptors.data() + 1, static_cast<unsigned int>(count), POLLIN);
        // The wait lasts at most 100 ms; a timeout or a poll error returns with no bytes added.
        if (poll(descriptors.data(), descriptors.size(), 100) <= 0)
            return;
        // An interrupt wins over waiting events, which stay unread.
        if ((descriptors[0].revents & POLLIN) != 0)
            return;
        // One fetch can pull several events into the library's own buffer, where poll cannot see
        // them, so reading goes on until none is left.
        for (;;) {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(sequencer, &event);
            if (result < 0 || event == nullptr)
                break;
            std::uint8_t buffer[64];
            const long length = snd_midi_event_decode(decoder, buffer, sizeof buffer, event);
            // Events without a MIDI byte form, such as connection notices, decode to a negative
            // length and are passed over.
            if (length > 0)
                bytes.insert(bytes.end(), buffer, buffer + length);
        }
    }

    void interrupt() override
    {
        // The counter stays raised, so every later poll returns at once too.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }

private:
    snd_seq_t* sequencer;
    int port;
    snd_midi_event_t* decoder;
    int wakeFd;
    Port origin;
};

}

std::vector<Port> destinations()
{
    return listPorts(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
}

std::vector<Port> sources()
{
    return listPorts(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
}

std::unique_ptr<mac::OutputSink> openDestination(const Port& target, std::int32_t& status)
{
    snd_seq_t* sequencer = openSequencer(SND_SEQ_OPEN_OUTPUT, status);
    if (sequencer == nullptr)
        return nullptr;
    snd_seq_set_client_name(sequencer, "Tesk Rivare Output");
    // Capabilities are seen from the other clients: they read from this output port, while the
    // input port in openSource is one they write to.
    const int port = snd_seq_create_simple_port(sequencer, "Playback", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        status = port;
        snd_seq_close(sequencer);
        return nullptr;
    }
    snd_midi_event_t* encoder = nullptr;
    // Ownership passes to AlsaDestination only at the end, so each failure from here back undoes
    // the earlier steps, newest first.
    if (const int result = snd_midi_event_new(16, &encoder); result < 0) {
        status = result;
        snd_seq_delete_simple_port(sequencer, port);
        snd_seq_close(sequencer);
        return nullptr;
    }
    status = 0;
    return std::make_unique<AlsaDestination>(sequencer, port, encoder, target);
}

std::unique_ptr<mac::InputSource> openSource(const Port& origin, std::int32_t& status)
{
    snd_seq_t* sequencer = openSequencer(SND_SEQ_OPEN_INPUT, status);
    if (sequencer == nullptr)
        return nullptr;
    snd_seq_set_client_name(sequencer, "Tesk Rivare Input");
    const int port = snd_seq_create_simple_port(sequencer, "Note Input",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        status = port;
        snd_seq_close(sequencer);
        return nullptr;
    }
    // Undoes only the port and the handle; anything acquired later must be released before calling
    // it.
    const auto fail = [&](int result) -> std::unique_ptr<mac::InputSource> {
        status = result;
        snd_seq_delete_simple_port(sequencer, port);
        snd_seq_close(sequencer);
        return nullptr;
    };
    // Subscribing here makes the origin's events arrive at this port, so every later failure must
    // also disconnect.
    if (const int result = snd_seq_connect_from(sequencer, port, origin.client, origin.port); result < 0)
        return fail(result);
    snd_midi_event_t* decoder = nullptr;
    if (const int result = snd_midi_event_new(256, &decoder); result < 0) {
        snd_seq_disconnect_from(sequencer, port, origin.client, origin.port);
        return fail(result);
    }
    // Every message keeps its status byte, so the parser never depends on what came before.
    snd_midi_event_no_status(decoder, 1);
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        // errno is saved before the cleanup calls can overwrite it, and negated to match ALSA's
        // error codes.
        const int error = -errno;
        snd_midi_event_free(decoder);
        snd_seq_disconnect_from(sequencer, port, origin.client, origin.port);
        return fail(error);
    }
    status = 0;
    return std::make_unique<AlsaSource>(sequencer, port, decoder, wakeFd, origin);
}

}
