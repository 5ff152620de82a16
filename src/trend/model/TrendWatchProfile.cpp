#include "trend/model/TrendWatchProfile.h"

#include "trend/model/SettingsArchive.h"

namespace twp {

std::string Write(const Curves& curves) {
    CSettingsArchive archive;
    archive.WriteInt(kMagic).WriteDouble(kVersion).WriteInt(1).WriteString(std::string_view());
    archive.WriteInt(static_cast<int32_t>(curves.size()));
    for (const auto& curve : curves)
        curve->SaveToArchive(archive);
    return archive.GetBytes();
}

ReadResult Read(std::string_view bytes, Profile& profile) {
    profile = Profile();
    CSettingsArchive archive(bytes);
    try {
        int32_t magic = 0;
        archive.ReadInt(magic);
        if (magic != kMagic)
            return ReadResult::NotAProfile;
        double version = 0.0;
        archive.ReadDouble(version);
        if (version > kVersion)
            return ReadResult::NewerVersion;
        int32_t unused = 0;
        std::string unusedText;
        archive.ReadInt(unused).ReadString(unusedText);
        int32_t count = 0;
        archive.ReadInt(count);
        if (count < 0 || static_cast<size_t>(count) > archive.GetRemaining() / kSmallestCurveRecord)
            return ReadResult::Damaged;
        for (int32_t i = 0; i < count; ++i) {
            auto curve = std::make_unique<CTrendWatchCurve>();
            curve->LoadFromArchive(archive, version);
            if (IsValidSystemName(curve->GetName()))
                profile.curves.push_back(std::move(curve));
            else
                profile.rejectedNames.push_back(curve->GetName());
        }
    } catch (const ArchiveError&) {
        profile = Profile();
        return ReadResult::Damaged;
    }
    return ReadResult::Loaded;
}

bool IsValidSystemName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ')
        return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

}  // namespace twp
