#include "platform/Keyring.h"

#include "platform/SecretCipher.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <libsecret/secret.h>

namespace velm::platform
{
namespace
{
constexpr const char* contentType = "application/octet-stream";

struct ErrorSlot
{
    GError* error = nullptr;
    ~ErrorSlot() { g_clear_error (&error); }
};

struct AttributeTable
{
    explicit AttributeTable (const Keyring::Attributes& attributes)
        : table (g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_free))
    {
        for (auto& [key, value] : attributes)
            g_hash_table_insert (table, g_strdup (key.toRawUTF8()), g_strdup (value.toRawUTF8()));
    }

    ~AttributeTable() { g_hash_table_unref (table); }

    GHashTable* table;

    JUCE_DECLARE_NON_COPYABLE (AttributeTable)
};

/** The bus connection and the service proxy, made and used on the keyring's own thread.
    The thread has a main context of its own, so that what the connection leaves for later
    (such as telling that it closed, which holds on to it) is dispatched here, and a closed
    connection really goes: the next connection to the session bus is a new one.
*/
class Session final
{
public:
    Session() : context (g_main_context_new()) { g_main_context_push_thread_default (context); }

    ~Session()
    {
        close();
        g_main_context_pop_thread_default (context);
        g_main_context_unref (context);
    }

    /** Opens the session, again after the bus connection closed (a keyring that restarted,
        a message the bus refused). False when no service with a default collection answers.
    */
    bool ensureOpen()
    {
        dispatchPending();

        if (service != nullptr && ! g_dbus_connection_is_closed (bus))
            return true;

        close();

        ErrorSlot busError;
        bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &busError.error);

        if (bus == nullptr)
            return false;

        // The shared session connection would otherwise end the whole program when the bus goes away.
        g_dbus_connection_set_exit_on_close (bus, FALSE);

        if (g_dbus_connection_is_closed (bus))
        {
            close();
            return false;
        }

        ErrorSlot openError;
        service = secret_service_open_sync (SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr,
                                            &openError.error);

        if (service == nullptr)
        {
            close();
            return false;
        }

        ErrorSlot aliasError;
        auto* collection = secret_collection_for_alias_sync (service, SECRET_COLLECTION_DEFAULT,
                                                             SECRET_COLLECTION_NONE, nullptr, &aliasError.error);

        if (collection == nullptr)
        {
            close();
            return false;
        }

        g_object_unref (collection);
        return true;
    }

    bool store (const Keyring::Attributes& attributes, const juce::String& label, const juce::MemoryBlock& secret)
    {
        if (! ensureOpen())
            return false;

        AttributeTable table (attributes);
        auto* value = secret_value_new (secret.isEmpty() ? "" : static_cast<const gchar*> (secret.getData()),
                                        (gssize) secret.getSize(), contentType);
        ErrorSlot error;
        auto stored = secret_service_store_sync (service, nullptr, table.table, SECRET_COLLECTION_DEFAULT,
                                                 label.toRawUTF8(), value, nullptr, &error.error);
        secret_value_unref (value);
        return stored != FALSE;
    }

    std::optional<juce::MemoryBlock> lookup (const Keyring::Attributes& attributes)
    {
        if (! ensureOpen())
            return std::nullopt;

        AttributeTable table (attributes);
        ErrorSlot error;
        auto* value = secret_service_lookup_sync (service, nullptr, table.table, nullptr, &error.error);

        if (value == nullptr)
            return std::nullopt;

        gsize length = 0;
        auto* bytes = secret_value_get (value, &length);
        juce::MemoryBlock secret (bytes, length);
        secret_value_unref (value);
        return secret;
    }

    bool isLocked()
    {
        if (! ensureOpen())
            return true;

        ErrorSlot error;
        auto* collection = secret_collection_for_alias_sync (service, SECRET_COLLECTION_DEFAULT,
                                                             SECRET_COLLECTION_NONE, nullptr, &error.error);

        if (collection == nullptr)
            return true;

        auto locked = secret_collection_get_locked (collection) != FALSE;
        g_object_unref (collection);
        return locked;
    }

    bool remove (const Keyring::Attributes& attributes)
    {
        if (! ensureOpen())
            return false;

        AttributeTable table (attributes);
        ErrorSlot searchError;
        auto flags = (SecretSearchFlags) (SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
        auto* items = secret_service_search_sync (service, nullptr, table.table, flags, nullptr, &searchError.error);

        if (searchError.error != nullptr)
        {
            g_list_free_full (items, g_object_unref);
            return false;
        }

        auto allGone = true;

        for (auto* entry = items; entry != nullptr; entry = entry->next)
        {
            ErrorSlot deleteError;
            allGone = secret_item_delete_sync (SECRET_ITEM (entry->data), nullptr, &deleteError.error) != FALSE
                      && allGone;
        }

        g_list_free_full (items, g_object_unref);
        return allGone;
    }

private:
    void close()
    {
        g_clear_object (&service);
        g_clear_object (&bus);
        dispatchPending();
    }

    void dispatchPending()
    {
        while (g_main_context_iteration (context, FALSE))
        {
        }
    }

    GMainContext* context;
    GDBusConnection* bus = nullptr;
    SecretService* service = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Session)
};
} // namespace

/** The keyring's thread and the one call it runs at a time. The state is shared with the
    thread, so a thread still held up by a call nobody waits for any more can be left behind.
*/
class Keyring::Worker final
{
public:
    using Job = std::function<void (Session&)>;

    static constexpr int exitWaitMs = 1000;

    Worker() : shared (std::make_shared<Shared>()), thread (serve, shared) {}

    // A job still running was given up by its caller, which waited its time already; it
    // gets a moment to end (a prompt closed meanwhile), and is then left behind.
    ~Worker()
    {
        std::unique_lock<std::mutex> lock (shared->lock);
        shared->stopping = true;
        shared->changed.notify_all();
        const auto idle = shared->changed.wait_for (lock, std::chrono::milliseconds (exitWaitMs),
                                                    [this] { return ! shared->running; });
        lock.unlock();

        if (idle)
            thread.join();
        else
            thread.detach();
    }

    /** Runs `job` on the keyring's thread and waits for it at most `waitMs`. False when it
        did not end in time, or when a job that ran out of time earlier has not ended yet.
    */
    bool run (Job job, int waitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
        std::unique_lock<std::mutex> lock (shared->lock);

        while (shared->running)
        {
            if (shared->abandoned)
                return false;

            if (shared->changed.wait_until (lock, deadline) == std::cv_status::timeout && shared->running)
                return false;
        }

        shared->job = std::move (job);
        shared->running = true;
        const auto ticket = ++shared->started;
        shared->changed.notify_all();

        if (shared->changed.wait_until (lock, deadline, [&] { return shared->finished >= ticket; }))
            return true;

        shared->abandoned = true;
        shared->changed.notify_all();
        return false;
    }

private:
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        Job job;
        bool running = false;
        bool abandoned = false;
        bool stopping = false;
        std::uint64_t started = 0;
        std::uint64_t finished = 0;
    };

    static void serve (std::shared_ptr<Shared> shared)
    {
        Session session;
        std::unique_lock<std::mutex> lock (shared->lock);

        for (;;)
        {
            shared->changed.wait (lock, [&] { return shared->job != nullptr || shared->stopping; });

            if (shared->job == nullptr)
                return;

            auto job = std::move (shared->job);
            shared->job = nullptr;
            lock.unlock();
            job (session);
            lock.lock();
            shared->running = false;
            shared->abandoned = false;
            ++shared->finished;
            shared->changed.notify_all();
        }
    }

    std::shared_ptr<Shared> shared;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (Worker)
};

std::unique_ptr<Keyring> Keyring::connect (int connectWaitMs, int answerWaitMs)
{
    auto worker = std::make_unique<Worker>();
    auto opened = std::make_shared<bool> (false);

    if (! worker->run ([opened] (Session& session) { *opened = session.ensureOpen(); }, connectWaitMs) || ! *opened)
        return nullptr;

    return std::unique_ptr<Keyring> (new Keyring (std::move (worker), answerWaitMs));
}

Keyring::Keyring (std::unique_ptr<Worker> w, int wait) : worker (std::move (w)), answerWaitMs (wait) {}

Keyring::~Keyring() = default;

bool Keyring::store (const Attributes& attributes, const juce::String& label, const juce::MemoryBlock& secret)
{
    auto stored = std::make_shared<bool> (false);
    // The copy may outlive this call when the keyring does not answer in time.
    std::shared_ptr<const juce::MemoryBlock> copy (new juce::MemoryBlock (secret), [] (const juce::MemoryBlock* block)
    {
        wipeMemory (const_cast<void*> (block->getData()), block->getSize());
        delete block;
    });
    auto ran = worker->run ([stored, attributes, label, copy] (Session& session)
                            { *stored = session.store (attributes, label, *copy); },
                            answerWaitMs);
    return ran && *stored;
}

std::optional<juce::MemoryBlock> Keyring::lookup (const Attributes& attributes)
{
    auto found = std::make_shared<std::optional<juce::MemoryBlock>>();

    if (! worker->run ([found, attributes] (Session& session) { *found = session.lookup (attributes); }, answerWaitMs))
        return std::nullopt;

    return std::move (*found);
}

bool Keyring::isLocked()
{
    auto locked = std::make_shared<bool> (true);
    auto ran = worker->run ([locked] (Session& session) { *locked = session.isLocked(); }, answerWaitMs);
    return ! ran || *locked;
}

bool Keyring::remove (const Attributes& attributes)
{
    auto removed = std::make_shared<bool> (false);
    auto ran = worker->run ([removed, attributes] (Session& session) { *removed = session.remove (attributes); },
                            answerWaitMs);
    return ran && *removed;
}
} // namespace velm::platform
