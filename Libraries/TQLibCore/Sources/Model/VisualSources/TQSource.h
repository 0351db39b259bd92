#pragma once

#include "LibBase/System/FileSystem/Path.h"

#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace TQ
{

enum ESOURCE_TYPE : int32_t
{
    ESOURCE_TYPE_IMAGE = 1,
    ESOURCE_TYPE_SYPHON = 3,
    ESOURCE_TYPE_HALCYONDECK = 4,
};

// What the engine hands to source controllers (its renderers); filled by the GPU layer.
struct SSourceControllerParams;

// Reference-counted base of sources and their controllers; counts are plain (main thread).
class TQSourceObject
{
public:
    TQSourceObject() = default;
    TQSourceObject(const TQSourceObject&) = delete;
    TQSourceObject& operator=(const TQSourceObject&) = delete;
    virtual ~TQSourceObject() = default;

    virtual int AddRef() { return ++refCount_; }
    // At zero: Destroy, then delete.
    virtual int Release();
    virtual void Destroy() = 0;

    int GetRefCount() const { return refCount_; }

protected:
    int refCount_ = 1;
};

class TQSourceController;

// A picture the mapping can show: an image file, or a stream from another program.
class TQSource : public TQSourceObject
{
public:
    TQSource(unsigned long id, ESOURCE_TYPE kind, const std::wstring& path);
    ~TQSource() override;

    void Destroy() override;
    virtual bool Init() { return true; }
    virtual void Trigger() {}
    // A controller with one reference for the caller, or null.
    virtual TQSourceController* GetSourceController(SSourceControllerParams& params) = 0;
    virtual void Print();
    virtual void GenerateQtThumbnail() {}

    const QImage* GetQtThumbnail() const { return thumbnail_.get(); }
    void ReleaseController();
    bool ContainsSourceController() const { return controller_ != nullptr; }

    const Path& GetPath() const { return path_; }
    const std::wstring& GetName() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }
    bool IsListed() const { return listed_; }
    void SetListed(bool listed) { listed_ = listed; }
    ESOURCE_TYPE GetKind() const { return kind_; }
    unsigned long GetId() const { return id_; }

protected:
    Path path_;
    TQSourceController* controller_ = nullptr; // one reference held
    bool listed_ = true;
    std::wstring name_;
    ESOURCE_TYPE kind_;
    unsigned long id_;
    std::unique_ptr<QImage> thumbnail_;
};

// Turns a source into a texture for the engine.
class TQSourceController : public TQSourceObject
{
public:
    TQSourceController(ESOURCE_TYPE kind, TQSource& source);

    // When the last user lets go (the source's cache holds the other reference), the source's cache
    // goes with it.
    int Release() override;
    void Destroy() override;
    // Negative on failure.
    virtual int Init(SSourceControllerParams& params) = 0;

    TQSource* GetSource() const { return source_; }
    unsigned long GetSourceId() const { return sourceId_; }
    ESOURCE_TYPE GetKind() const { return kind_; }

protected:
    TQSource* source_; // one reference held
    unsigned long sourceId_;
    ESOURCE_TYPE kind_;
    bool released_ = false;
};

} // namespace TQ
