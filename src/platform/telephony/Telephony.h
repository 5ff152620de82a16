#pragma once
// The line-device interface between the program and its telephony provider,
// libquillmar-tel.so. The program never links the provider: it loads it at
// run time and reaches these functions by name (port/KZTapiShim.h).
//
// Conventions of every function:
// - The result is 0 for success, a positive request id for a call that
//   completes later (lineMakeCall), or one of the negative LINEERR codes.
// - Variable-size blocks start with dwTotalSize (the caller's size),
//   dwNeededSize and dwUsedSize. A block too small for the answer is not an
//   error: dwNeededSize tells the size to retry with. Texts in blocks are
//   cp1252 with their terminating zero counted in their size; offsets count
//   from the start of the block.
// - Events reach the callback on the thread that called lineInitialize, as
//   queued invocations of its event loop, never from inside a provider call.
//   For a call's events the device argument is the call handle, for a line's
//   the line handle; the instance is the one given to lineOpen.

#include <cstddef>
#include <cstdint>

class QWidget;

namespace tel {

using HLineApp = uint32_t;
using HLine = uint32_t;
using HCall = uint32_t;

using LineCallback = void (*)(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t param1,
                              uintptr_t param2, uintptr_t param3);

// The API version the program asks for and the highest it negotiates.
inline constexpr uint32_t kApiVersion14 = 0x00010004;
inline constexpr uint32_t kApiVersion20 = 0x00020000;
inline constexpr uint32_t kApiVersion21 = 0x00020001;

// Results.
inline constexpr int32_t LINEERR_BADDEVICEID = static_cast<int32_t>(0x80000002);
inline constexpr int32_t LINEERR_INCOMPATIBLEAPIVERSION = static_cast<int32_t>(0x8000000C);
inline constexpr int32_t LINEERR_INUSE = static_cast<int32_t>(0x8000000F);
inline constexpr int32_t LINEERR_INVALADDRESS = static_cast<int32_t>(0x80000010);
inline constexpr int32_t LINEERR_INVALAPPHANDLE = static_cast<int32_t>(0x80000014);
inline constexpr int32_t LINEERR_INVALCALLHANDLE = static_cast<int32_t>(0x80000018);
inline constexpr int32_t LINEERR_INVALCALLPARAMS = static_cast<int32_t>(0x80000019);
inline constexpr int32_t LINEERR_INVALCOUNTRYCODE = static_cast<int32_t>(0x80000022);
inline constexpr int32_t LINEERR_INVALDEVICECLASS = static_cast<int32_t>(0x80000023);
inline constexpr int32_t LINEERR_INVALLINEHANDLE = static_cast<int32_t>(0x8000002B);
inline constexpr int32_t LINEERR_INVALLOCATION = static_cast<int32_t>(0x8000002D);
inline constexpr int32_t LINEERR_INVALMEDIAMODE = static_cast<int32_t>(0x8000002F);
inline constexpr int32_t LINEERR_INVALPARAM = static_cast<int32_t>(0x80000032);
inline constexpr int32_t LINEERR_INVALPOINTER = static_cast<int32_t>(0x80000035);
inline constexpr int32_t LINEERR_NOMEM = static_cast<int32_t>(0x80000044);
inline constexpr int32_t LINEERR_OPERATIONFAILED = static_cast<int32_t>(0x80000048);
inline constexpr int32_t LINEERR_OPERATIONUNAVAIL = static_cast<int32_t>(0x80000049);
inline constexpr int32_t LINEERR_RESOURCEUNAVAIL = static_cast<int32_t>(0x8000004B);
inline constexpr int32_t LINEERR_STRUCTURETOOSMALL = static_cast<int32_t>(0x8000004D);
inline constexpr int32_t LINEERR_UNINITIALIZED = static_cast<int32_t>(0x80000050);

// Callback messages.
inline constexpr uint32_t LINE_CALLSTATE = 2;  // param1 call state, param2 its detail
inline constexpr uint32_t LINE_CLOSE = 3;      // the line was closed under the program
inline constexpr uint32_t LINE_REPLY = 12;     // param1 request id, param2 its result

// Call states.
inline constexpr uint32_t LINECALLSTATE_IDLE = 0x1;
inline constexpr uint32_t LINECALLSTATE_DIALTONE = 0x8;
inline constexpr uint32_t LINECALLSTATE_DIALING = 0x10;
inline constexpr uint32_t LINECALLSTATE_PROCEEDING = 0x200;
inline constexpr uint32_t LINECALLSTATE_CONNECTED = 0x100;
inline constexpr uint32_t LINECALLSTATE_DISCONNECTED = 0x4000;

// Why a call ended (the detail of DISCONNECTED).
inline constexpr uint32_t LINEDISCONNECTMODE_NORMAL = 0x1;
inline constexpr uint32_t LINEDISCONNECTMODE_UNKNOWN = 0x2;
inline constexpr uint32_t LINEDISCONNECTMODE_REJECT = 0x4;
inline constexpr uint32_t LINEDISCONNECTMODE_PICKUP = 0x8;
inline constexpr uint32_t LINEDISCONNECTMODE_FORWARDED = 0x10;
inline constexpr uint32_t LINEDISCONNECTMODE_BUSY = 0x20;
inline constexpr uint32_t LINEDISCONNECTMODE_NOANSWER = 0x40;
inline constexpr uint32_t LINEDISCONNECTMODE_BADADDRESS = 0x80;
inline constexpr uint32_t LINEDISCONNECTMODE_UNREACHABLE = 0x100;
inline constexpr uint32_t LINEDISCONNECTMODE_CONGESTION = 0x200;
inline constexpr uint32_t LINEDISCONNECTMODE_INCOMPATIBLE = 0x400;
inline constexpr uint32_t LINEDISCONNECTMODE_UNAVAIL = 0x800;
inline constexpr uint32_t LINEDISCONNECTMODE_NODIALTONE = 0x1000;

// Device capabilities, call parameters, options.
inline constexpr uint32_t LINEBEARERMODE_VOICE = 0x1;
inline constexpr uint32_t LINEMEDIAMODE_DATAMODEM = 0x10;
inline constexpr uint32_t LINEFEATURE_MAKECALL = 0x8;
inline constexpr uint32_t LINECALLPRIVILEGE_NONE = 0x1;
inline constexpr uint32_t LINECALLPARAMFLAGS_IDLE = 0x2;
inline constexpr uint32_t LINEADDRESSMODE_ADDRESSID = 0x1;
inline constexpr uint32_t LINECALLSELECT_CALL = 0x4;
inline constexpr uint32_t LINETRANSLATEOPTION_CANCELCALLWAITING = 0x2;
inline constexpr uint32_t STRINGFORMAT_ASCII = 0x1;
inline constexpr uint32_t STRINGFORMAT_BINARY = 0x4;

// The device class of a modem's data line and configuration.
inline constexpr const char* kDataModemClass = "comm/datamodem";

// A block of bytes: lineGetID's handle, a device configuration.
struct VARSTRING {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwStringFormat;
    uint32_t dwStringSize;
    uint32_t dwStringOffset;
};
static_assert(sizeof(VARSTRING) == 24);

struct LINEDEVCAPS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwStringFormat;
    uint32_t dwLineNameSize;
    uint32_t dwLineNameOffset;
    uint32_t dwPermanentLineID;
    uint32_t dwBearerModes;
    uint32_t dwMediaModes;
    uint32_t dwLineFeatures;
    uint32_t dwMaxRate;
};

struct LINECOUNTRYENTRY {
    uint32_t dwCountryID;
    uint32_t dwCountryCode;
    uint32_t dwNextCountryID;
    uint32_t dwCountryNameSize;
    uint32_t dwCountryNameOffset;
};

struct LINECOUNTRYLIST {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwNumCountries;
    uint32_t dwCountryListSize;
    uint32_t dwCountryListOffset;  // LINECOUNTRYENTRY[dwNumCountries]
};
static_assert(sizeof(LINECOUNTRYLIST) == 24);

struct LINELOCATIONENTRY {
    uint32_t dwPermanentLocationID;
    uint32_t dwLocationNameSize;
    uint32_t dwLocationNameOffset;
    uint32_t dwCountryCode;
    uint32_t dwCityCodeSize;
    uint32_t dwCityCodeOffset;
    uint32_t dwCountryID;
};

struct LINETRANSLATECAPS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwNumLocations;
    uint32_t dwLocationListSize;
    uint32_t dwLocationListOffset;  // LINELOCATIONENTRY[dwNumLocations]
    uint32_t dwCurrentLocationID;
    uint32_t dwReserved[4];
};
static_assert(sizeof(LINETRANSLATECAPS) == 44);

struct LINETRANSLATEOUTPUT {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwDialableStringSize;
    uint32_t dwDialableStringOffset;
    uint32_t dwDisplayableStringSize;
    uint32_t dwDisplayableStringOffset;
    uint32_t dwCurrentCountry;
    uint32_t dwDestCountry;
    uint32_t dwTranslateResults;
};
static_assert(sizeof(LINETRANSLATEOUTPUT) == 40);

// A data-modem call's parameters: 112 bytes, then the texts they point to.
struct LINECALLPARAMS {
    uint32_t dwTotalSize;
    uint32_t dwBearerMode;
    uint32_t dwMinRate;
    uint32_t dwMaxRate;
    uint32_t dwMediaMode;
    uint32_t dwCallParamFlags;
    uint32_t dwAddressMode;
    uint32_t dwAddressID;
    uint32_t dwDialParams[4];
    uint32_t dwOrigAddressSize;
    uint32_t dwOrigAddressOffset;
    uint32_t dwDisplayableAddressSize;
    uint32_t dwDisplayableAddressOffset;
    uint32_t dwReserved[12];
};
static_assert(sizeof(LINECALLPARAMS) == 112);

struct LINECALLSTATUS {
    uint32_t dwTotalSize;
    uint32_t dwNeededSize;
    uint32_t dwUsedSize;
    uint32_t dwCallState;
    uint32_t dwCallStateMode;
    uint32_t dwReserved[4];
};
static_assert(sizeof(LINECALLSTATUS) == 36);

// The device configuration of a modem: a modem header whose layout word is
// 0x00010003, then a line record of version 1 whose baud rate a program may
// patch. The speed 0xFFFFFFFF stands for the modem's highest.
namespace devconfig {
inline constexpr size_t kSize = 40;
inline constexpr size_t kLayoutOffset = 4;
inline constexpr uint32_t kModemLayout = 0x00010003;
inline constexpr size_t kLineVersionOffset = 16;  // 16 bits
inline constexpr uint16_t kLineVersion = 1;
inline constexpr size_t kBaudRateOffset = 24;
inline constexpr size_t kDataBitsOffset = 28;     // 8 bits each from here
inline constexpr size_t kParityOffset = 29;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
inline constexpr size_t kStopBitsOffset = 30;     // 0 one, 1 one and a half, 2 two
inline constexpr size_t kFlowOffset = 31;         // 0 none, 1 RTS/CTS, 2 XON/XOFF
inline constexpr size_t kConnectTimeoutOffset = 32;  // seconds, 32 bits
inline constexpr uint32_t kHighestSpeed = 0xFFFFFFFF;
}  // namespace devconfig

// The functions of the provider, as the program uses them. The provider
// implements it, and so does the program's loader of the provider.
class LineApi {
public:
    virtual ~LineApi() = default;

    virtual int32_t lineInitialize(HLineApp* app, void* instance, LineCallback callback, const char* appName,
                                   uint32_t* numDevs) = 0;
    virtual int32_t lineShutdown(HLineApp app) = 0;
    virtual int32_t lineNegotiateAPIVersion(HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                            uint32_t* version) = 0;
    virtual int32_t lineGetDevCaps(HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                                   LINEDEVCAPS* caps) = 0;
    virtual int32_t lineOpen(HLineApp app, uint32_t device, HLine* line, uint32_t version, uint32_t extVersion,
                             uintptr_t instance, uint32_t privileges, uint32_t mediaModes,
                             const LINECALLPARAMS* params) = 0;
    virtual int32_t lineClose(HLine line) = 0;
    virtual int32_t lineMakeCall(HLine line, HCall* call, const char* address, uint32_t country,
                                 const LINECALLPARAMS* params) = 0;
    virtual int32_t lineGetID(HLine line, uint32_t address, HCall call, uint32_t select, VARSTRING* id,
                              const char* deviceClass) = 0;
    virtual int32_t lineGetCallStatus(HCall call, LINECALLSTATUS* status) = 0;
    virtual int32_t lineGetCountry(uint32_t countryId, uint32_t version, LINECOUNTRYLIST* list) = 0;
    virtual int32_t lineGetTranslateCaps(HLineApp app, uint32_t version, LINETRANSLATECAPS* caps) = 0;
    virtual int32_t lineSetCurrentLocation(HLineApp app, uint32_t location) = 0;
    virtual int32_t lineTranslateAddress(HLineApp app, uint32_t device, uint32_t version, const char* address,
                                         uint32_t card, uint32_t options, LINETRANSLATEOUTPUT* output) = 0;
    virtual int32_t lineTranslateDialog(HLineApp app, uint32_t device, uint32_t version, QWidget* owner,
                                        const char* address) = 0;
    virtual int32_t lineGetDevConfig(uint32_t device, VARSTRING* config, const char* deviceClass) = 0;
    virtual int32_t lineSetDevConfig(uint32_t device, const void* config, uint32_t size,
                                     const char* deviceClass) = 0;
    virtual int32_t lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass,
                                         const void* configIn, uint32_t sizeIn, VARSTRING* configOut) = 0;
};

}  // namespace tel

// What libquillmar-tel.so exports: the same seventeen functions by name, with
// C linkage.
extern "C" {
int32_t lineInitialize(tel::HLineApp* app, void* instance, tel::LineCallback callback, const char* appName,
                       uint32_t* numDevs);
int32_t lineShutdown(tel::HLineApp app);
int32_t lineNegotiateAPIVersion(tel::HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                uint32_t* version);
int32_t lineGetDevCaps(tel::HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                       tel::LINEDEVCAPS* caps);
int32_t lineOpen(tel::HLineApp app, uint32_t device, tel::HLine* line, uint32_t version, uint32_t extVersion,
                 uintptr_t instance, uint32_t privileges, uint32_t mediaModes, const tel::LINECALLPARAMS* params);
int32_t lineClose(tel::HLine line);
int32_t lineMakeCall(tel::HLine line, tel::HCall* call, const char* address, uint32_t country,
                     const tel::LINECALLPARAMS* params);
int32_t lineGetID(tel::HLine line, uint32_t address, tel::HCall call, uint32_t select, tel::VARSTRING* id,
                  const char* deviceClass);
int32_t lineGetCallStatus(tel::HCall call, tel::LINECALLSTATUS* status);
int32_t lineGetCountry(uint32_t countryId, uint32_t version, tel::LINECOUNTRYLIST* list);
int32_t lineGetTranslateCaps(tel::HLineApp app, uint32_t version, tel::LINETRANSLATECAPS* caps);
int32_t lineSetCurrentLocation(tel::HLineApp app, uint32_t location);
int32_t lineTranslateAddress(tel::HLineApp app, uint32_t device, uint32_t version, const char* address,
                             uint32_t card, uint32_t options, tel::LINETRANSLATEOUTPUT* output);
int32_t lineTranslateDialog(tel::HLineApp app, uint32_t device, uint32_t version, QWidget* owner,
                            const char* address);
int32_t lineGetDevConfig(uint32_t device, tel::VARSTRING* config, const char* deviceClass);
int32_t lineSetDevConfig(uint32_t device, const void* config, uint32_t size, const char* deviceClass);
int32_t lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass, const void* configIn,
                             uint32_t sizeIn, tel::VARSTRING* configOut);
}
