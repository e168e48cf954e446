/*
 * Reads the start-up and event settings of the SDK from the scene configuration. Read first checks
 * that each section present is an object, then refuses unknown names in each, and then reads the
 * values. Every value is read with the field's own default as the fallback, so an absent field or
 * section changes nothing. The settings are addressed by dotted paths from the root of the file.
 */
#include "app/scenes/SdkSceneConfig.h"

namespace app {

namespace {

void RequireSectionIfPresent(const ConfigFile& scene, const char* path) {
    if (scene.Has(path))
        scene.RequireObject(path);
}

// Refuses negative times but accepts zero.
float Seconds(const ConfigFile& scene, const std::string& path, float def) {
    return static_cast<float>(scene.Number(path, def, engine::Bounds::AtLeast(0)));
}

}  // namespace

SdkSceneConfig SdkSceneConfig::Read(const ConfigFile& scene) {
    // Parents come before children, so a "startup" that is not an object is reported as such
    // before the paths inside it are looked up.
    for (const char* section :
         {"startup", "startup.internetManager", "startup.consentForm", "events"})
        RequireSectionIfPresent(scene, section);
    // The nested sections have to be listed here too, since they are fields of "startup"; their
    // own fields are checked separately below.
    scene.OnlyFields("startup", {"analyticsInitializer", "socialInitializer",
                                 "attributionInitializer", "consentManager", "appListFetcher",
                                 "internetManager", "offlinePanelText", "consentForm"});
    scene.OnlyFields("startup.internetManager", {"checkInterval", "useGracePeriod", "gracePeriod",
                                                 "isInternetCheckerEnabled"});
    scene.OnlyFields("startup.consentForm", {"title", "text", "accept", "decline"});
    scene.OnlyFields("events", {"sendAnalyticsEvents", "sendAttributionEvents"});
    SdkSceneConfig c;
    c.analyticsInitializer = scene.Flag("startup.analyticsInitializer", c.analyticsInitializer);
    c.socialInitializer = scene.Flag("startup.socialInitializer", c.socialInitializer);
    c.attributionInitializer =
        scene.Flag("startup.attributionInitializer", c.attributionInitializer);
    c.consentManager = scene.Flag("startup.consentManager", c.consentManager);
    c.appListFetcher = scene.Flag("startup.appListFetcher", c.appListFetcher);

    c.checkInterval = Seconds(scene, "startup.internetManager.checkInterval", c.checkInterval);
    c.useGracePeriod = scene.Flag("startup.internetManager.useGracePeriod", c.useGracePeriod);
    c.gracePeriod = Seconds(scene, "startup.internetManager.gracePeriod", c.gracePeriod);
    c.isInternetCheckerEnabled =
        scene.Flag("startup.internetManager.isInternetCheckerEnabled", c.isInternetCheckerEnabled);
    c.offlinePanelText = scene.String("startup.offlinePanelText", c.offlinePanelText);

    c.consentTitle = scene.String("startup.consentForm.title", c.consentTitle);
    c.consentText = scene.String("startup.consentForm.text", c.consentText);
    c.consentAccept = scene.String("startup.consentForm.accept", c.consentAccept);
    c.consentDecline = scene.String("startup.consentForm.decline", c.consentDecline);

    c.sendAnalyticsEvents = scene.Flag("events.sendAnalyticsEvents", c.sendAnalyticsEvents);
    c.sendAttributionEvents = scene.Flag("events.sendAttributionEvents", c.sendAttributionEvents);
    return c;
}

}  // namespace app
