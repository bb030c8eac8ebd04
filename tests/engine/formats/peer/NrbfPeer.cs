// Test peer: the .NET runtime's own binary formatter on the other side of our NRBF writer and
// reader. Built as "Assembly-CSharp" so the type identities match what the game stores.
//
//   mono Assembly-CSharp.exe write <sample> <file>   the sample serialized; the whole memory
//                                                   buffer is written (trailing zeros included)
//   mono Assembly-CSharp.exe dump <sample> <file>    deserializes the file, prints its values
//   mono Assembly-CSharp.exe expect <sample>         prints the values of the built-in sample
// Samples: settings-default, settings, analytics, promo, ias-record, mix. The same values are built by the
// C++ test; a dump lists every field, with shared references shown as such.

using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class GameManager {
  public enum ControlMethods { Joystick = 0, Tilt = 1 }
}

[Serializable]
public class SettingsStore {
  public int personalisedAds = 0;
  public bool SoundEnabled = true;
  public bool MusicEnabled = true;
  public GameManager.ControlMethods ControlMethod = GameManager.ControlMethods.Joystick;
  public bool IsRightHanded = true;
  public float RotationSensitivity = 17f;
}

[Serializable]
public class AnalyticsStore {
  public int totalPlays;
  public float sessionPlayTime;
  public float totalPlayTime;
  public int totalLaunches;
  public int missionsCompleted;
  public int missionsFailed;
  public int missionsSkipped;
  public int missionesRetried;
  public int LastSelectedVehicleID;
  public bool HasSeenIntroTutorial;
  public bool HasSelectedControls;
  public int rewardAdsShown;
  public int rewardAdsFailed;
  public int rewardAdsClosed;
  public int rewardAdsThisSession;
  public long rewardAdLastCycleStart;
  public int numFuelTimersShown;
  public int singleFuelClicks;
  public int doubleFuelClicks;
  public int singleMissionRewardClicks;
  public int doubleMissionRewardClicks;
  public bool usingDoubleFuel;
  public bool hasGivenFreeMoney;
  public bool hasGivenFreeMoney2;
  public int lastDailyCashTime;
  public int dailyCashGiven;
  public int numRatingsAskedFor;
  public bool firstRatingFavourable;
  public bool trackReturningRatePromptPlay;
  public long lastRatePromptTime;
}

[Serializable]
public class AdData {
  public int adUniqueId;
  public char slotChar;
  public string fileName;
  public bool hasAnimatedImage;
  public bool isTextureFileCached;
  public bool isTextureReady;
  public bool isInstalled;
  public bool isSelf;
  public bool isActive;
  public bool isDownloading;
  public long lastUpdated;
  public long newUpdateTime;
  public string imgUrl;
  public string adUrl;
  public string packageName;
  public int adTextureId;
}

[Serializable]
public class AdSlotData {
  public int slotInt;
  public List<AdData> advert = new List<AdData>();
  public int lastSlotId;
  public int lastBackscreenId;
}

[Serializable]
public class AdJsonFileData {
  public List<AdSlotData> slotInts = new List<AdSlotData>();
}

[Serializable]
public class PeerMix {
  public List<string> names = new List<string>();
  public double d;
  public long big;
  public float negZero;
  public float inf;
  public byte b;
  public sbyte sb;
  public short sh;
  public ushort us;
  public uint ui;
  public ulong ul;
  public char c1;
  public char c2;
  public string empty;
  public object boxed;
  public GameManager.ControlMethods cm1;
  public GameManager.ControlMethods cm2;
  public AdData shared;
  public AdData sharedAgain;
  public AdData none;
  public List<AdData> emptyList = new List<AdData>();
}

public static class Samples {
  // Strings built at run time are distinct objects, as the game's are.
  static string S(string prefix, int n) { return prefix + n.ToString(); }

  public static object Make(string name) {
    switch (name) {
      case "settings-default": return new SettingsStore();
      case "settings": {
        var s = new SettingsStore();
        s.personalisedAds = 2; s.SoundEnabled = false; s.MusicEnabled = true;
        s.ControlMethod = GameManager.ControlMethods.Tilt; s.IsRightHanded = false; s.RotationSensitivity = 23.5f;
        return s;
      }
      case "analytics": return Analytics();
      case "promo": return Promo();
      case "ias-record": return IasRecord();
      case "mix": return Mix();
    }
    throw new ArgumentException("unknown sample " + name);
  }

  static AnalyticsStore Analytics() {
    var a = new AnalyticsStore();
    a.totalPlays = 1; a.sessionPlayTime = 1.25f; a.totalPlayTime = 98765.4375f; a.totalLaunches = 4;
    a.missionsCompleted = 5; a.missionsFailed = 6; a.missionsSkipped = 7; a.missionesRetried = 8;
    a.LastSelectedVehicleID = 9; a.HasSeenIntroTutorial = true; a.HasSelectedControls = false;
    a.rewardAdsShown = 12; a.rewardAdsFailed = 13; a.rewardAdsClosed = 14; a.rewardAdsThisSession = 15;
    a.rewardAdLastCycleStart = 1767225600L; a.numFuelTimersShown = 17; a.singleFuelClicks = 18;
    a.doubleFuelClicks = 19; a.singleMissionRewardClicks = 20; a.doubleMissionRewardClicks = -21;
    a.usingDoubleFuel = true; a.hasGivenFreeMoney = false; a.hasGivenFreeMoney2 = true;
    a.lastDailyCashTime = 2147483647; a.dailyCashGiven = 26; a.numRatingsAskedFor = 27;
    a.firstRatingFavourable = true; a.trackReturningRatePromptPlay = true; a.lastRatePromptTime = -9000000000L;
    return a;
  }

  public static AdData Ad(int slot, int i) {
    var d = new AdData();
    d.adUniqueId = 100 * slot + i;
    d.slotChar = (char)('a' + i);
    d.fileName = S("file_", slot * 10 + i) + (i % 2 == 1 ? "_animated.png" : ".png");
    d.hasAnimatedImage = i % 2 == 1;
    d.isTextureFileCached = i % 3 == 0;
    d.isTextureReady = false;
    d.isInstalled = i == 2;
    d.isSelf = i == 0;
    d.isActive = i != 4;
    d.isDownloading = false;
    d.lastUpdated = 1700000000000L + i;
    d.newUpdateTime = 1700000000000L + 2 * i;
    d.imgUrl = S("https://promo.example/uploads/adverts/ad", slot * 10 + i) + ".png";
    d.adUrl = S("https://play.google.com/store/apps/details?id=com.tarvel.game", i) + "&hl=en";
    d.packageName = i == 3 ? null : S("com.tarvel.g\u00e9me", i);
    d.adTextureId = i == 1 ? -1 : i;
    return d;
  }

  static AdJsonFileData Promo() {
    var data = new AdJsonFileData();
    var square = new AdSlotData();
    square.slotInt = 1; square.lastSlotId = 2; square.lastBackscreenId = 3;
    for (int i = 0; i < 5; ++i) square.advert.Add(Ad(1, i));
    var tall = new AdSlotData();
    tall.slotInt = 2; tall.lastSlotId = -97; tall.lastBackscreenId = 0;
    tall.advert.Add(Ad(2, 0));
    data.slotInts.Add(square);
    data.slotInts.Add(tall);
    return data;
  }

  static AdData IasAd(int id, char letter, string file, bool animated, bool cached, bool ready, bool installed,
                      bool self, bool active, long updated, long newer, string image, string package, int texture) {
    var d = new AdData();
    d.adUniqueId = id; d.slotChar = letter; d.fileName = file; d.hasAnimatedImage = animated;
    d.isTextureFileCached = cached; d.isTextureReady = ready; d.isInstalled = installed; d.isSelf = self;
    d.isActive = active; d.isDownloading = false; d.lastUpdated = updated; d.newUpdateTime = newer;
    d.imgUrl = image; d.adUrl = "https://play.google.com/store/apps/details?id=" + package; d.packageName = package;
    d.adTextureId = texture;
    return d;
  }

  // A promo record as the game stores it after a catalogue merge and an image pass.
  static AdJsonFileData IasRecord() {
    var data = new AdJsonFileData();
    var square = new AdSlotData();
    square.slotInt = 1; square.lastSlotId = 1; square.lastBackscreenId = 2;
    square.advert.Add(IasAd(11, 'a', "1a.png", false, true, true, false, true, true, 1767225600L, 1767225600L,
                            "https://ias.example/uploads/adverts/zindle.png", "com.tarvel.zindle", 0));
    square.advert.Add(IasAd(12, 'b', "1b_animated.png", true, true, true, false, false, true, 1767225601L, 1767225601L,
                            "https://ias.example/uploads/adverts/bike_anim.png", "com.tarvel.bike", 2));
    square.advert.Add(IasAd(4000000, 'c', "1c.jpg", false, false, false, true, false, false, 0L, 9223372036854775807L,
                            "https://ias.example/uploads/adverts/cars.jpg", "com.wendlowgames.cars", -1));
    var tall = new AdSlotData();
    tall.slotInt = 2; tall.lastSlotId = -97; tall.lastBackscreenId = -97;
    tall.advert.Add(IasAd(21, 'a', "2a.png", false, false, false, false, false, true, 5L, 6L,
                          "https://ias.example/uploads/adverts/taxi_tall.png", "com.tarvel.taxi", 1));
    data.slotInts.Add(square);
    data.slotInts.Add(tall);
    return data;
  }

  static PeerMix Mix() {
    var m = new PeerMix();
    m.names.Add("alpha");
    m.names.Add(null);
    m.names.Add("");
    m.names.Add("\u00fc\u20ac\U0001F600");
    m.names.Add(new string('x', 600) + "\u00e9");
    m.d = 0.1; m.big = long.MinValue; m.negZero = -0.0f; m.inf = float.PositiveInfinity;
    m.b = 255; m.sb = -128; m.sh = -32768; m.us = 65535; m.ui = 4294967295u; m.ul = 18446744073709551615ul;
    m.c1 = '\u00e9'; m.c2 = '\u20ac'; m.empty = ""; m.boxed = 42;
    m.cm1 = GameManager.ControlMethods.Tilt; m.cm2 = GameManager.ControlMethods.Joystick;
    m.shared = Ad(3, 1); m.sharedAgain = m.shared; m.none = null;
    return m;
  }
}

public static class Dumper {
  public static string Dump(object root) {
    var sb = new StringBuilder();
    var seen = new List<KeyValuePair<object, string>>();
    Walk(root, "root", sb, seen);
    return sb.ToString();
  }

  static string Units(string s) {
    var sb = new StringBuilder("s:");
    foreach (char c in s) sb.Append(((int)c).ToString("x4"));
    return sb.ToString();
  }

  static void Walk(object o, string path, StringBuilder sb, List<KeyValuePair<object, string>> seen) {
    if (o == null) { sb.Append(path).Append("=null\n"); return; }
    Type t = o.GetType();
    if (o is string) { sb.Append(path).Append('=').Append(Units((string)o)).Append('\n'); return; }
    if (t.IsEnum) { sb.Append(path).Append("=enum:").Append(t.FullName).Append(':').Append(Convert.ToInt32(o)).Append('\n'); return; }
    if (o is float) { sb.Append(path).Append("=f:").Append(BitConverter.ToInt32(BitConverter.GetBytes((float)o), 0).ToString("x8")).Append('\n'); return; }
    if (o is double) { sb.Append(path).Append("=d:").Append(BitConverter.DoubleToInt64Bits((double)o).ToString("x16")).Append('\n'); return; }
    if (o is char) { sb.Append(path).Append("=c:").Append(((int)(char)o).ToString("x4")).Append('\n'); return; }
    if (t.IsPrimitive) { sb.Append(path).Append('=').Append(t.Name).Append(':').Append(o.ToString()).Append('\n'); return; }
    foreach (var kv in seen)
      if (ReferenceEquals(kv.Key, o)) { sb.Append(path).Append("=ref:").Append(kv.Value).Append('\n'); return; }
    seen.Add(new KeyValuePair<object, string>(o, path));
    if (o is IList) {
      var list = (IList)o;
      sb.Append(path).Append("=list:").Append(list.Count).Append('\n');
      for (int i = 0; i < list.Count; ++i) Walk(list[i], path + "[" + i + "]", sb, seen);
      return;
    }
    sb.Append(path).Append("=class:").Append(t.FullName).Append('\n');
    foreach (var f in t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
      Walk(f.GetValue(o), path + "." + f.Name, sb, seen);
  }
}

public static class Program {
  public static int Main(string[] args) {
    try {
      if (args.Length == 3 && args[0] == "write") {
        var ms = new MemoryStream();
        new BinaryFormatter().Serialize(ms, Samples.Make(args[1]));
        // The stored form is the whole buffer, as the game takes it.
        File.WriteAllBytes(args[2], ms.GetBuffer());
        Console.Write(ms.Length);
        return 0;
      }
      if (args.Length == 3 && args[0] == "dump") {
        object o;
        using (var fs = File.OpenRead(args[2])) o = new BinaryFormatter().Deserialize(fs);
        string want = Samples.Make(args[1]).GetType().FullName;
        if (o == null || o.GetType().FullName != want) {
          Console.Error.WriteLine("read a " + (o == null ? "null" : o.GetType().FullName) + ", wanted " + want);
          return 3;
        }
        Console.Write(Dumper.Dump(o));
        return 0;
      }
      if (args.Length == 2 && args[0] == "expect") {
        Console.Write(Dumper.Dump(Samples.Make(args[1])));
        return 0;
      }
      Console.Error.WriteLine("usage: write|dump <sample> <file> | expect <sample>");
      return 2;
    } catch (Exception e) {
      Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
      return 1;
    }
  }
}
