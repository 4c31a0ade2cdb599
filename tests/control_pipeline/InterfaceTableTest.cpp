// The interfaces the control answers, alone and as the module hands it out: one identity, ILumivex for
// IUnknown and IDispatch, each interface from its own part, refusals with a null pointer, balanced counts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "control/LumivexCtrl.h"
#include "control/module/CLumivexCtrlObject.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/com/ClassFactory.h"

namespace {

// The control with the DTM's data set given directly, as a successful FDT Init leaves it.
class DataSetControl : public CLumivexCtrl {
public:
    void SetDataSet(IvqFdtDataSet* dataSet) { m_spDataSet = dataSet; }
};

ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

struct Answer {
    const char* name;
    const IID* riid;
    // The pointer the interface is expected at in the object.
    std::function<void*(CLumivexCtrl*)> expected;
};

template <class I>
Answer As(const char* name, const IID& riid)
{
    return {name, &riid, [](CLumivexCtrl* control) -> void* { return static_cast<I*>(control); }};
}

template <class I>
Answer AsObject(const char* name, const IID& riid)
{
    return {name, &riid,
            [](CLumivexCtrl* control) -> void* { return static_cast<I*>(static_cast<CLumivexCtrlObject*>(control)); }};
}

// What the control answers by itself; ILumivex gives the identity and IDispatch.
std::vector<Answer> ControlAnswers()
{
    return {
        As<ILumivex>("IUnknown", IID_IUnknown),
        As<ILumivex>("IDispatch", IID_IDispatch),
        As<ILumivex>("ILumivex", __uuidof(ILumivex)),
        As<IvqFdtActiveX2>("IvqFdtActiveX", __uuidof(IvqFdtActiveX)),
        As<IvqFdtActiveX2>("IvqFdtActiveX2", __uuidof(IvqFdtActiveX2)),
        As<IvqFdtActiveXInfo>("IvqFdtActiveXInfo", __uuidof(IvqFdtActiveXInfo)),
        As<IvqFDTParamGroupDisplayEvent>("IvqFDTParamGroupDisplayEvent", __uuidof(IvqFDTParamGroupDisplayEvent)),
        As<IDtmActiveXControl>("IDtmActiveXControl", __uuidof(IDtmActiveXControl)),
        As<IvqFdtTranslationEvent>("IvqFdtTranslationEvent", __uuidof(IvqFdtTranslationEvent)),
    };
}

// What the module's object answers besides: the OLE control interfaces and the browser's UI handler.
std::vector<Answer> ObjectAnswers()
{
    std::vector<Answer> answers = ControlAnswers();
    for (Answer ole : {
             AsObject<IOleObject>("IOleObject", __uuidof(IOleObject)),
             AsObject<IOleInPlaceObject>("IOleWindow", __uuidof(IOleWindow)),
             AsObject<IOleInPlaceObject>("IOleInPlaceObject", __uuidof(IOleInPlaceObject)),
             AsObject<IOleInPlaceActiveObject>("IOleInPlaceActiveObject", __uuidof(IOleInPlaceActiveObject)),
             AsObject<IOleControl>("IOleControl", __uuidof(IOleControl)),
             AsObject<IPersistStreamInit>("IPersistStreamInit", __uuidof(IPersistStreamInit)),
             AsObject<IDocHostUIHandler>("IDocHostUIHandler", __uuidof(IDocHostUIHandler)),
         })
        answers.push_back(ole);
    return answers;
}

struct Refusal {
    const char* name;
    const IID* riid;
};

// Asks for every interface of the table and for every refusal, from the object and back from what it
// answered; the object's count is where it started afterwards.
void ExpectAnswers(CLumivexCtrl* control, const std::vector<Answer>& answers, const std::vector<Refusal>& refusals)
{
    IUnknown* identity = static_cast<ILumivex*>(control);
    const ULONG before = References(identity);
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        void* answered = nullptr;
        ASSERT_EQ(S_OK, control->QueryInterface(*answer.riid, &answered));
        EXPECT_EQ(answered, answer.expected(control));
        EXPECT_EQ(References(identity), before + 1);
        // The identity is the same from every interface, and so is the answer.
        auto* through = static_cast<IUnknown*>(answered);
        IUnknown* back = nullptr;
        ASSERT_EQ(S_OK, through->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
        EXPECT_EQ(back, identity);
        back->Release();
        void* again = nullptr;
        ASSERT_EQ(S_OK, through->QueryInterface(*answer.riid, &again));
        EXPECT_EQ(again, answered);
        static_cast<IUnknown*>(again)->Release();
        through->Release();
    }
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        void* answered = control;
        EXPECT_EQ(E_NOINTERFACE, control->QueryInterface(*refusal.riid, &answered));
        EXPECT_EQ(answered, nullptr);
    }
    EXPECT_EQ(E_POINTER, control->QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(References(identity), before);
}

TEST(InterfaceTable, TheControlAnswersItsInterfacesWithILumivexAsItsIdentity)
{
    CComPtr<CLumivexCtrl> control = CLumivexCtrl::Create();
    ASSERT_TRUE(control);
    ExpectAnswers(control, ControlAnswers(),
                  {
                      {"IClassFactory", &IID_IClassFactory},
                      {"IvqFdtDataSet", &__uuidof(IvqFdtDataSet)},
                      // The module's object answers these, the control alone does not.
                      {"IOleObject", &__uuidof(IOleObject)},
                      {"IDocHostUIHandler", &__uuidof(IDocHostUIHandler)},
                      // The DTM's, and there is no DTM yet.
                      {"IvqFdtTranslationService", &__uuidof(IvqFdtTranslationService)},
                  });
}

TEST(InterfaceTable, TheModulesObjectAnswersTheControlsTableAndTheOleInterfaces)
{
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, CLumivexCtrlObject::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    auto* object = static_cast<CLumivexCtrlObject*>(static_cast<ILumivex*>(unknown.p));
    EXPECT_EQ(unknown.p, static_cast<IUnknown*>(static_cast<ILumivex*>(object)));
    ExpectAnswers(object, ObjectAnswers(),
                  {
                      {"IClassFactory", &IID_IClassFactory},
                      {"IvqFdtDataSet", &__uuidof(IvqFdtDataSet)},
                      {"IvqFdtTranslationService", &__uuidof(IvqFdtTranslationService)},
                  });
}

TEST(InterfaceTable, TheTranslationServiceIsTheDtmsWithOneReferenceOnIt)
{
    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    CComPtr<DataSetControl> control(new DataSetControl());
    control->SetDataSet(dtm);
    const ULONG controlBefore = References(static_cast<ILumivex*>(control.p));
    const ULONG dtmBefore = dtm->ReferenceCount();

    IvqFdtTranslationService* service = nullptr;
    ASSERT_EQ(S_OK, control->QueryInterface(__uuidof(IvqFdtTranslationService), reinterpret_cast<void**>(&service)));
    EXPECT_EQ(service, static_cast<IvqFdtTranslationService*>(dtm.p));
    EXPECT_EQ(dtm->ReferenceCount(), dtmBefore + 1);
    EXPECT_EQ(References(static_cast<ILumivex*>(control.p)), controlBefore);
    service->Release();
    EXPECT_EQ(dtm->ReferenceCount(), dtmBefore);

    // With the DTM gone: refused with a null pointer.
    control->SetDataSet(nullptr);
    void* none = control.p;
    EXPECT_EQ(E_NOINTERFACE, control->QueryInterface(__uuidof(IvqFdtTranslationService), &none));
    EXPECT_EQ(none, nullptr);
}

}  // namespace
