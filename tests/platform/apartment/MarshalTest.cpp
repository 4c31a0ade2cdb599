/*
 * Checks how an interface pointer travels between threads: it is marshalled into a stream on its
 * owner's thread and fetched from the stream on another, where it becomes a proxy. A call on the
 * proxy is queued to the owner's apartment and runs when that thread pumps, so the owner must be
 * pumping while the caller waits. The test object notes the thread it ran on, which shows where a
 * call really went. Other tests end the owner's apartment at different moments and expect the
 * caller to get an error instead of waiting forever.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/apartment/ApartmentEvent.h"
#include "platform/apartment/InterfaceProxy.h"
#include "platform/apartment/Marshal.h"
#include "platform/apartment/VirtualClock.h"

namespace {

// The protected destructor stops callers from deleting through the interface; an object's life
// ends through Release alone.
struct ITestCounter : IUnknown {
    LUMIVEX_INTERFACE_ID(0x5D0E2C11, 0x8A4B, 0x4F6C, 0x9E, 0x21, 0x3B, 0x77, 0x10, 0xC4, 0x5A, 0x01);
    using BaseInterface = IUnknown;
    virtual HRESULT Add(LONG amount, LONG* total) = 0;

protected:
    ~ITestCounter() = default;
};

// No proxy is registered for this interface, although Counter implements it, so a failure to cross
// threads can only come from the missing proxy.
struct IUnproxied : IUnknown {
    LUMIVEX_INTERFACE_ID(0x5D0E2C11, 0x8A4B, 0x4F6C, 0x9E, 0x21, 0x3B, 0x77, 0x10, 0xC4, 0x5A, 0x02);
    using BaseInterface = IUnknown;

protected:
    ~IUnproxied() = default;
};

class Counter : public ComObject<ITestCounter, IUnproxied> {
public:
    HRESULT Add(LONG amount, LONG* total) override
    {
        // Noted on every call, so a test can compare it with the owner's thread id.
        ranOn = std::this_thread::get_id();
        m_total += amount;
        *total = m_total;
        return S_OK;
    }
    std::thread::id ranOn;

private:
    LONG m_total = 0;
};

class CounterProxy : public InterfaceProxy<ITestCounter> {
public:
    using InterfaceProxy::InterfaceProxy;
    HRESULT Add(LONG amount, LONG* total) override
    {
        // The lambda copies the amount and the pointer, not the total itself. The owner's thread
        // writes straight into the caller's variable, which therefore has to outlive the call.
        return Forward([=](ITestCounter* o) { return o->Add(amount, total); });
    }
};

// Runs during static initialisation, so the proxy is known before the first test starts.
const bool g_counterProxyRegistered = RegisterInterfaceProxy(
    __uuidof(ITestCounter), [](std::shared_ptr<Apartment> owner, IUnknown* object, void** proxy) -> HRESULT {
        // The downcast holds only if the pointer is the IUnknown base of ITestCounter. Counter has
        // a second IUnknown base through IUnproxied, and that one would give a wrong address here.
        CComPtr<CounterProxy> made = MakeComObject<CounterProxy>(std::move(owner), static_cast<ITestCounter*>(object));
        *proxy = static_cast<ITestCounter*>(made.Detach());
        return S_OK;
    });

class MarshalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_counterProxyRegistered);
        SetApartmentClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override
    {
        // The object is let go while the apartment of its thread still exists.
        counter.Release();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }
    // The thread that calls this becomes the owner of the marshalled object. The stream is good
    // for one fetch, since CoGetInterfaceAndReleaseStream also releases it.
    IStream* Marshalled()
    {
        IStream* stream = nullptr;
        EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(ITestCounter), static_cast<ITestCounter*>(counter.p),
                                                        &stream),
                  S_OK);
        return stream;
    }

    CComPtr<Counter> counter = MakeComObject<Counter>();
};

TEST_F(MarshalTest, ACallFromAnotherThreadRunsOnTheOwnerWhileItPumps)
{
    IStream* stream = Marshalled();
    ApartmentEvent done(true);
    HRESULT callResult = E_FAIL;
    LONG total = 0;
    // The worker drops its proxy before it uninitialises COM and sets the event last, so the owner
    // keeps pumping for as long as the worker may need it.
    std::thread worker([&] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CComPtr<ITestCounter> proxy;
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, __uuidof(ITestCounter), reinterpret_cast<void**>(&proxy)), S_OK);
        // A different address shows that the worker holds a proxy and not the object.
        EXPECT_NE(static_cast<void*>(proxy.p), static_cast<void*>(static_cast<ITestCounter*>(counter.p)));
        callResult = proxy->Add(5, &total);
        proxy.Release();
        CoUninitialize();
        done.Set();
    });
    EXPECT_EQ(Apartment::Current()->WaitPumping(done, INFINITE), WAIT_OBJECT_0);
    worker.join();
    Apartment::Current()->PumpPending();  // the proxy's release of the object arrives as a queued call

    EXPECT_EQ(callResult, S_OK);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(counter->ranOn, std::this_thread::get_id());
    // Only the fixture's own reference is left, so neither the stream nor the proxy kept one.
    EXPECT_EQ(counter->ReferenceCount(), 1u);
}

TEST_F(MarshalTest, OnTheOwnerThreadTheStreamGivesTheObjectItself)
{
    CComPtr<ITestCounter> same;
    // No thread boundary is crossed, so no proxy is made and calls go directly to the object.
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(Marshalled(), __uuidof(ITestCounter), reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(static_cast<void*>(same.p), static_cast<void*>(static_cast<ITestCounter*>(counter.p)));
}

TEST_F(MarshalTest, AnInterfaceWithoutProxyCannotCrossThreads)
{
    IStream* stream = nullptr;
    // Marshalling succeeds because the object does have the interface; the missing proxy is
    // noticed only when another thread fetches it.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(IUnproxied), static_cast<ITestCounter*>(counter.p), &stream),
              S_OK);
    HRESULT hr = S_OK;
    std::thread other([&] {
        void* object = nullptr;
        hr = CoGetInterfaceAndReleaseStream(stream, __uuidof(IUnproxied), &object);
        EXPECT_EQ(object, nullptr);
    });
    other.join();
    EXPECT_EQ(hr, E_NOINTERFACE);
}

TEST_F(MarshalTest, ACallToAnApartmentThatEndedFailsDisconnected)
{
    // Two cases follow: the owner is gone before the pointer is fetched, and the owner ends after
    // a proxy was made but before it is called.
    std::shared_ptr<Apartment> ownerApartment;
    CComPtr<ITestCounter> proxy;
    {
        IStream* stream = nullptr;
        std::thread owner([&] {
            CoInitialize(nullptr);
            CComPtr<Counter> object = MakeComObject<Counter>();
            CoMarshalInterThreadInterfaceInStream(__uuidof(ITestCounter), static_cast<ITestCounter*>(object.p), &stream);
            ownerApartment = Apartment::Current();
        });
        owner.join();
        // The thread is gone without CoUninitialize; its end ends the apartment all the same.
        EXPECT_FALSE(ownerApartment->IsAlive());
        EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, __uuidof(ITestCounter), reinterpret_cast<void**>(&proxy)),
                  RPC_E_DISCONNECTED);
    }

    IStream* stream = nullptr;
    // The two flags order the threads. The first publishes the stream pointer, and the second
    // keeps the owner's apartment alive until the proxy exists.
    std::atomic<bool> marshalled = false;
    std::atomic<bool> proxyReady = false;
    std::thread owner([&] {
        CoInitialize(nullptr);
        CComPtr<Counter> object = MakeComObject<Counter>();
        CoMarshalInterThreadInterfaceInStream(__uuidof(ITestCounter), static_cast<ITestCounter*>(object.p), &stream);
        marshalled = true;
        while (!proxyReady)
            std::this_thread::yield();
        CoUninitialize();
    });
    while (!marshalled)
        std::this_thread::yield();
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, __uuidof(ITestCounter), reinterpret_cast<void**>(&proxy)), S_OK);
    proxyReady = true;
    owner.join();
    LONG total = 0;
    EXPECT_EQ(proxy->Add(1, &total), RPC_E_DISCONNECTED);
}

TEST_F(MarshalTest, ACallQueuedToAnApartmentThatEndsBeforePumpingFailsDisconnected)
{
    ApartmentEvent callQueued(true);
    IStream* stream = nullptr;
    std::atomic<bool> marshalled = false;
    std::thread owner([&] {
        CComPtr<Counter> object = MakeComObject<Counter>();
        CoMarshalInterThreadInterfaceInStream(__uuidof(ITestCounter), static_cast<ITestCounter*>(object.p), &stream);
        marshalled = true;
        ApartmentMessage message;
        // Peeking without removing lets the owner see that the call has arrived without running
        // it, so the apartment ends with the call still pending.
        while (!Apartment::Current()->PeekNextMessage(&message, false))
            std::this_thread::yield();
        Apartment::EndCurrent();  // dies with the call still in its queue
    });
    while (!marshalled)
        std::this_thread::yield();
    CComPtr<ITestCounter> proxy;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, __uuidof(ITestCounter), reinterpret_cast<void**>(&proxy)), S_OK);
    LONG total = 0;
    // This blocks until the owner ends its apartment; the abandoned call then comes back as an
    // error.
    EXPECT_EQ(proxy->Add(1, &total), RPC_E_DISCONNECTED);
    owner.join();
}

TEST_F(MarshalTest, InitialisationCountsAndTheLastUninitialiseEndsTheApartment)
{
    // A new thread starts with no initialisation counted, whatever the test's own thread has done.
    std::thread thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        // The refused attempt adds nothing to the count. Two successful ones, S_OK and S_FALSE,
        // need two uninitialise calls, and the apartment is still alive after the first.
        EXPECT_EQ(CoInitializeEx(nullptr, 0), RPC_E_CHANGED_MODE);
        std::shared_ptr<Apartment> first = Apartment::Current();
        CoUninitialize();
        EXPECT_TRUE(first->IsAlive());
        CoUninitialize();
        EXPECT_FALSE(first->IsAlive());
    });
    thread.join();
}

TEST_F(MarshalTest, BadArgumentsAreRefused)
{
    IStream* stream = nullptr;
    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(ITestCounter), nullptr, &stream), E_INVALIDARG);
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(nullptr, __uuidof(ITestCounter), reinterpret_cast<void**>(&stream)),
              E_INVALIDARG);
    void* object = nullptr;
    // The stream was written for ITestCounter, so asking it for another interface is refused, even
    // on the owner's thread and though Counter implements that one too.
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(Marshalled(), __uuidof(IUnproxied), &object), E_NOINTERFACE);
}

}  // namespace
