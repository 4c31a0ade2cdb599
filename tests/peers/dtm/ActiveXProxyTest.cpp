/*
 * Takes a control's interface pointer from one COM apartment to another through a stream and calls
 * it there. The owning thread either pumps messages while the call runs, which lets it arrive, or
 * has already ended, which leaves the stream unusable.
 */
#include <thread>

#include "FDT_Toolkit/interfaces/IvqFdtActiveX.h"
#include "SimulatorFixture.h"
#include "platform/apartment/ApartmentEvent.h"
#include "platform/apartment/Marshal.h"

namespace {

using ActiveXProxy = SimulatorTest;

// The worker thread's way to the control: a marshalled IvqFdtActiveX whose calls run on the control's thread.
TEST_F(ActiveXProxy, AMessageFromAnotherThreadRunsOnTheControlsThread)
{
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(IvqFdtActiveX), static_cast<IvqFdtActiveX2*>(control.p),
                                                    &stream),
              S_OK);
    ApartmentEvent done(true);
    HRESULT result = E_FAIL;
    std::thread worker([&] {
        CoInitialize(nullptr);
        CComPtr<IvqFdtActiveX> proxy;
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, __uuidof(IvqFdtActiveX), reinterpret_cast<void**>(&proxy))))
            result = proxy->ActiveXMessage(CComVariant(0x10023), CComVariant(1));
        // The proxy belongs to this thread's apartment, so it has to go before CoUninitialize ends
        // that apartment.
        proxy.Release();
        CoUninitialize();
        done.Set();
    });
    // The pumping wait comes before the join because the worker's call is carried out on this
    // thread; a bare join would leave both threads waiting for each other.
    EXPECT_EQ(apartment->WaitPumping(done, INFINITE), WAIT_OBJECT_0);
    worker.join();
    apartment->PumpPending();
    EXPECT_EQ(result, S_OK);
    ASSERT_EQ(control->received.size(), 1u);
    EXPECT_EQ(control->received[0].id, 0x10023u);
    EXPECT_EQ(control->ReferenceCount(), 1u);
}

TEST_F(ActiveXProxy, AControlWhoseThreadEndedAnswersDisconnected)
{
    IStream* stream = nullptr;
    std::thread owner([&] {
        CComPtr<RecordingControl> other = MakeComObject<RecordingControl>();
        CoMarshalInterThreadInterfaceInStream(__uuidof(IvqFdtActiveX), static_cast<IvqFdtActiveX2*>(other.p), &stream);
    });
    // The join ensures that the control's apartment has ended before the stream is opened.
    owner.join();
    CComPtr<IvqFdtActiveX> proxy;
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, __uuidof(IvqFdtActiveX), reinterpret_cast<void**>(&proxy)),
              RPC_E_DISCONNECTED);
}

}  // namespace
