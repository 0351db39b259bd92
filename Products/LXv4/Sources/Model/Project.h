#pragma once

#include <string>

#include "Model/Persistency/Persistent.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"
#include "Model/BankSet.h"

// The performance: the matrix and keyboard bank sets with all their cells, the matrix size and the
// project file's path and version, persisted as the "PROJECT" element. UI thread only.
class Project : public T_Singleton<Project>, public T_SimpleList<BankSet>, public Persistent
{
public:
    static constexpr int kSoftwarePatchVersion = 2;
    static constexpr int kMaxMatrixSide = 12;

    Project();
    ~Project() override;

    bool Init();
    void Close();

    BankSet* GetBankSet(int type);
    void SetMatrixSize(int width, int height);
    int GetMatrixWidth() const { return width_; }
    int GetMatrixHeight() const { return height_; }
    void SetMappingOnSelectedLayer(bool on);
    bool GetMappingOnSelectedLayer() const { return mapSelectedLayer_; }
    void EnablePropertyMapping(bool enable);
    void Trigger(double time);

    int GetDataMode() const { return dataMode_; }
    const std::wstring& GetProjectPath() const { return path_; }
    void SetProjectPath(const std::wstring& path) { path_ = path; }
    int GetPatchVersion() const { return patchVersion_; }
    static int GetSoftwarePatchVersion() { return kSoftwarePatchVersion; }

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    void readSettings();
    // A matrix and a keyboard bank set of empty banks for each the project lacks, the first bank
    // active.
    void addMissingBankSets();

    int width_ = 8;
    int height_ = 2;
    int dataMode_ = 0;
    std::wstring path_;
    bool mapSelectedLayer_ = false;
    int patchVersion_ = 1;
};
